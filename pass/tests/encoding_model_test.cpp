// Modes follow their documents: a mode file in CP932 or UTF-8, read by the
// real loader and written in its document's encoding by ConvertMode, then
// applied by the pass; against the model, run with the loaded rules written
// in the document's encoding by the C library's codec, with the rules left
// out that have no form there. UTF-8 results of UTF-8 documents are checked
// to be UTF-8.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/mode_conversion.h"
#include "engine/mode_file.h"
#include "pass/transform_text.h"
#include "testing/cp932.h"
#include "testing/pass_cases.h"
#include "testing/pass_fakes.h"
#include "testing/pass_model.h"
#include "testing/temp_dir.h"

namespace {

using namespace pass_model;

constexpr CTextEncoding kCp932 = CTextEncoding::kCp932;
constexpr CTextEncoding kUtf8 = CTextEncoding::kUtf8;

const char* CodecName(CTextEncoding encoding) { return encoding == kCp932 ? "CP932" : "UTF-8"; }

// `bytes` in `from` written in `to` by the C library's codec; in CP932 itself
// the bytes stand as they are.
std::optional<std::string> CodecConvert(const std::string& bytes, CTextEncoding from, CTextEncoding to) {
  if (from == kCp932 && to == kCp932) return bytes;
  try {
    return testing_cp932::Convert(bytes, CodecName(from), CodecName(to));
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

bool IsUtf8(const std::string& bytes) { return CodecConvert(bytes, kUtf8, kUtf8).has_value(); }

// The loaded rules as the document's encoding has them: a rule whose pattern
// or a text has no form is left out, but for the unused text of a deletion.
ModelRules RulesFor(const ModelRules& loaded, CTextEncoding from, CTextEncoding to) {
  ModelRules written;
  for (const ModelRule& rule : loaded) {
    std::optional<std::string> pattern = CodecConvert(rule.pattern, from, to);
    ModelRule copy{pattern.value_or(""), {}};
    bool whole = pattern.has_value();
    for (const ModelAlternative& alternative : rule.alternatives) {
      std::optional<std::string> text = CodecConvert(alternative.text, from, to);
      if (!text && alternative.action == CModeRule::actionDelete) text.emplace();
      whole = whole && text.has_value();
      copy.alternatives.push_back({alternative.action, text.value_or("")});
    }
    if (whole) written.push_back(copy);
  }
  return written;
}

// Characters the cases are made of, in UTF-8: some in both encodings, some
// that CP932 lacks, and two that CP932 writes alike (U+301C and U+FF5E).
const std::vector<std::string> kCharacters = {"ま", "す", "。", "、", "で", "あ", "漢", "ｱ", "①", "a", "b",  "<",
                                              ">",  "/",  "*",  "～", "〜", "😀", "é",  "ß", "\r\n", "\n", "x"};

std::string RandomCharacters(CCaseRandom& rng, int count, bool forLine, CTextEncoding encoding) {
  std::string text;
  while (count > 0) {
    const std::string& character = rng.Pick(kCharacters);
    if (forLine && (character == "\r\n" || character == "\n")) continue;
    if (!CodecConvert(character, kUtf8, encoding)) continue;  // the file cannot hold it
    text += character;
    --count;
  }
  return text;
}

// A mode file in UTF-8 characters: rule lines, now and then one that lost
// the separator after its kind (so that in UTF-8 its pattern starts inside
// a character), and a name line, whose kana make a CP932 file no UTF-8.
std::string RandomModeFile(CCaseRandom& rng, CTextEncoding encoding) {
  std::string file = "n モード\n";
  std::vector<std::string> patterns;
  const int lines = rng.Between(1, 12);
  for (int i = 0; i < lines; ++i) {
    const char kind = "rbad"[rng.Below(4)];
    std::string pattern = !patterns.empty() && rng.OneIn(3) ? rng.Pick(patterns)
                                                          : RandomCharacters(rng, rng.Between(1, 3), true, encoding);
    patterns.push_back(pattern);
    const std::string text = RandomCharacters(rng, rng.Between(0, 3), true, encoding);
    if (rng.OneIn(15)) {
      file += std::string(1, kind) + pattern + " " + text + "\n";
    } else if (rng.OneIn(15)) {
      file += std::string(1, kind) + "   " + text + "\n";  // the one-space pattern
    } else {
      file += std::string(1, kind) + " " + pattern + " " + text + "\n";
    }
  }
  return *CodecConvert(file, kUtf8, encoding);
}

struct EncodingCase {
  std::string modeFile;  // in the mode's encoding
  CTextEncoding modeEncoding;
  std::string text;      // in the document's encoding
  CTextEncoding textEncoding;
  std::uint32_t seed;
  int level;
  bool stripTags;
  bool stripComments;
};

EncodingCase RandomEncodingCase(CCaseRandom& rng) {
  EncodingCase c;
  c.modeEncoding = rng.OneIn(2) ? kCp932 : kUtf8;
  c.textEncoding = rng.OneIn(2) ? kCp932 : kUtf8;
  c.modeFile = RandomModeFile(rng, c.modeEncoding);
  // The text is made of the same characters, in the document's encoding.
  c.text = RandomCharacters(rng, rng.OneIn(20) ? rng.Between(500, 2000) : rng.Between(0, 80), false, c.textEncoding);
  c.text = *CodecConvert(c.text, kUtf8, c.textEncoding);
  c.seed = static_cast<std::uint32_t>(rng.Next());
  c.level = rng.Between(0, 4);
  c.stripTags = rng.OneIn(4);
  c.stripComments = rng.OneIn(4);
  return c;
}

TEST(EncodingModel, ModesInEitherEncodingRewriteDocumentsInEitherEncodingAsTheModelDoes) {
  CTempDir dir;
  CCaseRandom rng(0x5EC0DE11ull);
  int mismatches = 0;
  int invalidUtf8 = 0;
  int leftOut = 0;
  int changed = 0;
  const int count = 4000;
  for (int i = 0; i < count; ++i) {
    const EncodingCase c = RandomEncodingCase(rng);
    CMode mode;
    const std::string path = dir.Write("case.mode", c.modeFile);
    ASSERT_TRUE(mode.LoadFile(path).ok()) << "case " << i;
    ASSERT_EQ(mode.GetEncoding(), c.modeEncoding) << "case " << i;

    const CModeForEncoding written = ConvertMode(mode, c.textEncoding);
    std::string real = c.text;
    CRecordedProgress realProgress;
    TransformText(real, written.mode, c.level, c.stripTags, c.stripComments, realProgress, c.seed);

    const ModelRules modelRules = RulesFor(RulesOf(mode), c.modeEncoding, c.textEncoding);
    std::string model = c.text;
    CRecordedProgress modelProgress;
    ModelTransformText(model, modelRules, c.level, c.stripTags, c.stripComments, modelProgress, c.seed, nullptr);

    leftOut += modelRules.size() < mode.GetRules().size();
    changed += model != c.text;
    if (real != model || realProgress.calls != modelProgress.calls) {
      if (mismatches++ == 0) {
        ADD_FAILURE() << "case " << i << ": mode file " << Hex(c.modeFile) << " in " << CodecName(c.modeEncoding)
                      << ", text " << Hex(c.text) << " in " << CodecName(c.textEncoding) << ", seed " << c.seed
                      << ", level " << c.level << "\nmodel " << Hex(model) << "\nreal  " << Hex(real) << "\n"
                      << Describe(modelRules);
      }
    }
    if (c.textEncoding == kUtf8 && !IsUtf8(real) && invalidUtf8++ == 0) {
      ADD_FAILURE() << "case " << i << " made UTF-8 into bytes that are no UTF-8: " << Hex(real);
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << count << " cases";
  EXPECT_EQ(invalidUtf8, 0);
  // The cases reach what they are for.
  EXPECT_GT(leftOut, count / 10);
  EXPECT_GT(changed, count / 2);
}

}  // namespace
