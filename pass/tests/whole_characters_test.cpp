// Rules in EUC-JP apply only where a character begins: its second bytes
// look like first ones, so that a pattern's bytes can stand inside a
// character.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "pass/progress_sink.h"
#include "pass/transform_text.h"
#include "testing/cp932.h"
#include "testing/engine_fakes.h"

namespace {

using testing_cp932::Sjis;

constexpr CTextEncoding kCp932 = CTextEncoding::kCp932;
constexpr CTextEncoding kUtf8 = CTextEncoding::kUtf8;
constexpr CTextEncoding kEucJp = CTextEncoding::kEucJp;

std::string Euc(std::string_view utf8) { return testing_cp932::Convert(utf8, "UTF-8", "EUC-JP-MS"); }

std::string Transformed(std::string text, const CMode& mode) {
  CNoProgress progress;
  TransformText(text, mode, 4, false, false, progress, 1u);
  return text;
}

// い□ is A4A4 A2A2, which holds あ (A4A2) from its second byte on.
TEST(EucJpMatching, ARuleNeverCutsACharacter) {
  const CMode mode = ConvertMode(ModeOfLines(kUtf8, {"r あ X", "r ｱ Y"}), kEucJp).mode;
  const struct {
    std::string text;
    std::string transformed;
  } cases[] = {
      {Euc("い□"), Euc("い□")},
      {Euc("あい□あ"), Euc("Xい□X")},
      {"\x8F\xB0\xA4\xA2", "\x8F\xB0\xA4\xA2"},  // JIS X 0212 ending in A4 A2
      {"\x8F\xB0\xA1" + Euc("あ"), "\x8F\xB0\xA1X"},
      {Euc("ｱ") + "\xB1", Euc("Y") + "\xB1"},  // 8E B1, then B1 that begins nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Transformed(c.text, mode), c.transformed) << c.text;
    // At a position inside a character, the draw is made and nothing else.
    if (c.text != c.transformed) continue;
    for (int pos = 0; pos <= static_cast<int>(c.text.size()); ++pos) {
      std::string text = c.text;
      CScriptedRandom random({0, 0, 0});
      EXPECT_EQ(mode.ApplyAt(text, pos, 100, random), 0) << c.text << " at " << pos;
      EXPECT_EQ(text, c.text);
    }
  }
  // Byte for byte in CP932, as ever: the pattern stands where its bytes do.
  const CMode cp932 = ConvertMode(ModeOfLines(kUtf8, {"r ｱ Y"}), kCp932).mode;
  EXPECT_EQ(Transformed(Sjis("ア"), cp932), Sjis("ア"));
  EXPECT_EQ(Transformed("\x83\xB1", cp932), "\x83Y");
}

}  // namespace
