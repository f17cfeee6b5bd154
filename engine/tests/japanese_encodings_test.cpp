// EUC-JP and UTF-16 beside CP932 and UTF-8: the EUC-JP codec held against
// the C library's, detection held to real text in every encoding, UTF-16
// files read and written back, and modes written in each.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/euc_jp.h"
#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "engine/text_encoding.h"
#include "engine/utf16.h"
#include "engine/utf8.h"
#include "testing/cp932.h"
#include "testing/engine_fakes.h"
#include "testing/japanese_corpus.h"

namespace {

using testing_cp932::Convert;
using testing_cp932::Sjis;

constexpr CTextEncoding kCp932 = CTextEncoding::kCp932;
constexpr CTextEncoding kUtf8 = CTextEncoding::kUtf8;
constexpr CTextEncoding kEucJp = CTextEncoding::kEucJp;
constexpr CTextEncoding kUtf16Le = CTextEncoding::kUtf16Le;
constexpr CTextEncoding kUtf16Be = CTextEncoding::kUtf16Be;

std::string Euc(std::string_view utf8) { return Convert(utf8, "UTF-8", "EUC-JP-MS"); }
std::string Utf16(std::string_view utf8, const char* order) { return Convert(utf8, "UTF-8", order); }

std::optional<std::string> CodecReading(const std::string& euc) {
  try {
    return Convert(euc, "EUC-JP-MS", "UTF-8");
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

std::optional<std::string> OurReading(const std::string& euc) { return ConvertText(euc, kEucJp, kUtf8); }

// Rows 89-92 are NEC's selection of IBM's kanji, as CP932 has them (where
// the codec puts user-defined characters), and rows 85-88 and 93-94 hold
// nothing here.
TEST(EucJp, ReadsJisX0208AndHalfWidthKatakanaAsTheCodecDoes) {
  for (int row = 1; row <= 84; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      const std::string pair{static_cast<char>(row + 0xA0), static_cast<char>(cell + 0xA0)};
      EXPECT_EQ(OurReading(pair), CodecReading(pair)) << "row " << row << " cell " << cell;
    }
  }
  for (int byte = 0xA1; byte <= 0xDF; ++byte) {
    const std::string kana{'\x8E', static_cast<char>(byte)};
    EXPECT_EQ(OurReading(kana), CodecReading(kana)) << byte;
  }
  EXPECT_EQ(OurReading("\xFC\xF1"), "ⅰ");
  EXPECT_EQ(OurReading("\xF5\xA1"), std::nullopt);
}

TEST(EucJp, WritesEveryCharacterItReadsSoThatItReadsTheSame) {
  for (int row = 1; row <= 94; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      const std::string pair{static_cast<char>(row + 0xA0), static_cast<char>(cell + 0xA0)};
      const std::optional<std::string> utf8 = OurReading(pair);
      if (!utf8) continue;
      const std::optional<std::string> back = ConvertText(*utf8, kUtf8, kEucJp);
      ASSERT_TRUE(back) << "row " << row << " cell " << cell;
      EXPECT_EQ(OurReading(*back), utf8) << "row " << row << " cell " << cell;
    }
  }
  // CP932 writes these in IBM's rows, which EUC-JP lacks.
  EXPECT_EQ(ConvertText("ⅰ￤", kUtf8, kEucJp), "\xFC\xF1\xFC\xFC");
  EXPECT_EQ(ConvertText("ｶﾞ①", kUtf8, kEucJp), "\x8E\xB6\x8E\xDE\xAD\xA1");
  EXPECT_EQ(ConvertText("𠮷", kUtf8, kEucJp), std::nullopt);
}

TEST(EucJp, StepsOverCharactersByTheirBytes) {
  const struct {
    std::string bytes;
    std::size_t length;
    bool decoded;
  } cases[] = {
      {"a", 1, true},
      {"\xA4\xA2z", 2, true},      // あ
      {"\x8E\xB1", 2, true},       // ｱ
      {"\x8F\xB0\xA1", 3, false},  // JIS X 0212: whole, but no code point
      {"\x8F\xB0", 1, false},      // cut short
      {"\x8E\xE0", 1, false},      // past the half-width katakana
      {"\xA4", 1, false},          // a first byte at the end
      {"\xA4 ", 1, false},         // never past a space
      {"\x80", 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EucJpCharacterLength(c.bytes), c.length) << c.bytes;
    char32_t ignored;
    EXPECT_EQ(DecodeEucJpCharacter(c.bytes, ignored) != 0, c.decoded) << c.bytes;
  }
  EXPECT_TRUE(IsValidText("\xA4\xA2\x8F\xB0\xA1\x8E\xB1", kEucJp));
  EXPECT_FALSE(IsValidText("\xA4\xA2\x82\xA0", kEucJp));
  EXPECT_EQ(ConvertText("\xA4\xA2\x8F\xB0\xA1", kEucJp, kUtf8), std::nullopt);
}

TEST(DetectTextEncoding, TellsTheFourEncodingsAndTheAmbiguousCases) {
  const struct {
    const char* what;
    std::string text;
    CTextEncoding detected;
    bool fits;
  } cases[] = {
      {"a line of hiragana in EUC-JP", Euc("こんにちは"), kEucJp, true},
      {"a line of katakana in EUC-JP", Euc("コンピュータ"), kEucJp, true},
      {"one kana in EUC-JP", Euc("あ"), kEucJp, true},
      {"prose in EUC-JP", Euc("今日はいい天気です。\n明日も晴れるでしょう。\n"), kEucJp, true},
      {"EUC-JP with JIS X 0212", Euc("これは") + "\x8F\xB0\xA1" + Euc("です"), kEucJp, true},
      {"the same in CP932", Sjis("今日はいい天気です。\n明日も晴れるでしょう。\n"), kCp932, true},
      {"a line of kana in CP932", Sjis("こんにちは"), kCp932, true},
      {"half-width katakana in CP932", Sjis("ｺﾝﾆﾁﾊ ｺﾝﾋﾟｭｰﾀ"), kCp932, true},
      {"half-width katakana that is valid EUC-JP", Sjis("ｱｲｳｴ"), kCp932, true},
      // Kanji alone read as well either way: CP932 stays.
      {"kanji alone in EUC-JP, also CP932", Euc("会社"), kCp932, true},
      {"kanji alone in EUC-JP, no CP932", Euc("漢字"), kEucJp, true},
      {"UTF-8", "今日はいい天気です。", kUtf8, true},
      {"UTF-16LE", "\xFF\xFE" + Utf16("あい", "UTF-16LE"), kUtf16Le, true},
      {"UTF-16BE", "\xFE\xFF" + Utf16("あい", "UTF-16BE"), kUtf16Be, true},
      {"UTF-16 without its mark", Utf16("あい", "UTF-16LE"), kCp932, true},
      {"ASCII", "plain text\n", kCp932, true},
      {"no encoding reads it", "abc\xFF\xFF", kCp932, false},
      {"a CP932 pair cut short", Sjis("あ") + "\x82", kCp932, false},
  };
  for (const auto& c : cases) {
    const CDetectedEncoding detected = DetectTextEncoding(c.text);
    EXPECT_EQ(detected.encoding, c.detected) << c.what;
    EXPECT_EQ(detected.fits, c.fits) << c.what;
  }
}

// The manual pages in every encoding, whole; and line by line, short as
// most of the lines are: every CP932 line stays CP932 as before, and an
// EUC-JP line in which kana are a quarter of the Japanese goes right.
TEST(DetectTextEncoding, HoldsToTheManualPagesInEveryEncoding) {
  const std::vector<testing_corpus::CPage>& pages = testing_corpus::ManualPages();
  if (pages.empty()) GTEST_SKIP() << "no Japanese manual pages in /usr/share/man/ja";
  std::size_t eucLines = 0;
  std::size_t eucRight = 0;
  for (const testing_corpus::CPage& page : pages) {
    const std::string utf8 = testing_corpus::Joined(page.utf8);
    EXPECT_EQ(DetectEncoding(utf8), kUtf8) << page.name;
    EXPECT_EQ(DetectEncoding(testing_corpus::Joined(page.cp932)), kCp932) << page.name;
    EXPECT_EQ(DetectEncoding(testing_corpus::Joined(page.eucJp)), kEucJp) << page.name;
    EXPECT_EQ(DetectEncoding("\xFF\xFE" + Utf16(utf8, "UTF-16LE")), kUtf16Le) << page.name;
    for (std::size_t i = 0; i < page.utf8.size(); ++i) {
      EXPECT_EQ(DetectEncoding(page.cp932[i]), kCp932) << page.name << ": " << page.utf8[i];
      const bool right = DetectEncoding(page.eucJp[i]) == kEucJp;
      ++eucLines;
      eucRight += right ? 1 : 0;
      std::size_t japanese = 0;
      std::size_t kana = 0;
      for (std::size_t at = 0; at < page.utf8[i].size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8Character(std::string_view(page.utf8[i]).substr(at), c);
        at += length == 0 ? 1 : length;
        japanese += c >= 0x3000 ? 1 : 0;
        kana += c >= 0x3041 && c <= 0x30FF ? 1 : 0;
      }
      if (kana * 2 >= japanese) {
        EXPECT_TRUE(right) << page.name << ": " << page.utf8[i];
      }
    }
  }
  // What goes wrong is lines of kanji alone, which stay CP932.
  EXPECT_GE(eucRight * 100, eucLines * 98) << eucRight << " of " << eucLines;
}

// Half-width katakana, the CP932 text most like EUC-JP: the katakana of the
// manual pages, word by word, written so.
std::string HalfWidth(std::string_view utf8) {
  static constexpr std::u16string_view kFullWidth =
      u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";
  std::string half;
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8Character(utf8.substr(at), c);
    at += length == 0 ? 1 : length;
    // A voiced kana is one code point past its plain one, a half-voiced two.
    int marks = 0;
    std::size_t found = kFullWidth.find(static_cast<char16_t>(c));
    for (; found == std::u16string_view::npos && marks < 2 && c > 0x30A1; ++marks) {
      found = kFullWidth.find(static_cast<char16_t>(--c));
    }
    // Punctuation only after a word, as a writer puts it.
    const bool afterWord = !half.empty() && half.back() != ' ';
    if (found == std::u16string_view::npos || c < 0x3000 || (found < 5 && !afterWord)) {
      if (afterWord) half += ' ';
      continue;
    }
    AppendUtf8(0xFF61 + static_cast<char32_t>(found), half);
    if (marks > 0) AppendUtf8(marks == 1 ? U'ﾞ' : U'ﾟ', half);
  }
  return half;
}

// As detection was before EUC-JP: half-width katakana can be valid UTF-8.
CTextEncoding AsBefore(const std::string& text) {
  const CUtf8Scan scan = ScanUtf8(text);
  return scan.valid && scan.anyHighByte ? kUtf8 : kCp932;
}

TEST(DetectTextEncoding, HalfWidthKatakanaStaysAsBefore) {
  const std::vector<testing_corpus::CPage>& pages = testing_corpus::ManualPages();
  if (pages.empty()) GTEST_SKIP() << "no Japanese manual pages in /usr/share/man/ja";
  for (const testing_corpus::CPage& page : pages) {
    std::string whole;
    for (const std::string& line : page.utf8) {
      const std::string half = HalfWidth(line);
      if (half.find_first_not_of(' ') == std::string::npos) continue;
      whole += half + "\n";
      EXPECT_EQ(DetectEncoding(Sjis(half)), AsBefore(Sjis(half))) << page.name << ": " << half;
    }
    EXPECT_EQ(DetectEncoding(Sjis(whole)), AsBefore(Sjis(whole))) << page.name;
  }
}

TEST(ReadFileText, ReadsUtf16ThroughUtf8AndWritesTheSameBytesBack) {
  const struct {
    const char* what;
    std::string bytes;
    std::optional<CTextEncoding> chosen;
    CTextEncoding read;
    std::string text;
  } cases[] = {
      {"little-endian", "\xFF\xFE" + Utf16("あa\r\n😀", "UTF-16LE"), std::nullopt, kUtf16Le, "\uFEFFあa\r\n😀"},
      {"big-endian", "\xFE\xFF" + Utf16("あa\r\n😀", "UTF-16BE"), std::nullopt, kUtf16Be, "\uFEFFあa\r\n😀"},
      {"the mark over the order chosen", "\xFE\xFF" + Utf16("い", "UTF-16BE"), kUtf16Le, kUtf16Be, "\uFEFFい"},
      {"the order chosen without a mark", Utf16("う", "UTF-16BE"), kUtf16Be, kUtf16Be, "う"},
      {"just the mark", "\xFF\xFE", std::nullopt, kUtf16Le, "\uFEFF"},
      {"another encoding chosen", "\xFF\xFE" "a", kCp932, kCp932, "\xFF\xFE" "a"},
  };
  for (const auto& c : cases) {
    const CFileText read = ReadFileText(c.bytes, c.chosen, true);
    EXPECT_EQ(read.encoding, c.read) << c.what;
    EXPECT_EQ(read.text, c.text) << c.what;
    EXPECT_FALSE(read.badUnitAt) << c.what;
    EXPECT_EQ(FileBytes(read.text, read.encoding), c.bytes) << c.what;
  }
}

TEST(ReadFileText, RefusesUtf16WithAUnitThatIsNoCharacter) {
  const struct {
    const char* what;
    std::string bytes;
    std::size_t badAt;
  } cases[] = {
      {"a high surrogate alone", std::string("\xFF\xFE" "a\0\x3D\xD8" "b\0", 8), 4},
      {"a high surrogate at the end", std::string("\xFF\xFE" "a\0\x3D\xD8", 6), 4},
      {"a low surrogate alone", std::string("\xFE\xFF\0a\xDE\x00", 6), 4},
      {"a last byte alone", std::string("\xFF\xFE" "a\0b", 5), 4},
  };
  for (const auto& c : cases) {
    const CFileText read = ReadFileText(c.bytes, std::nullopt, true);
    EXPECT_EQ(read.badUnitAt, c.badAt) << c.what;
    EXPECT_EQ(read.text, "") << c.what;
  }
}

TEST(ReadFileText, EndsAtTheFirstZeroOnlyWhenAskedAndTellsWhere) {
  const std::string utf16("\xFF\xFE" "a\0\0\0b\0", 8);
  const CFileText cut = ReadFileText(utf16, std::nullopt, true);
  EXPECT_EQ(cut.text, "\uFEFF" "a");
  EXPECT_EQ(cut.zeroAt, 4u);
  const CFileText whole = ReadFileText(utf16, std::nullopt, false);
  EXPECT_EQ(whole.text, std::string("\uFEFF" "a\0b", 6));
  EXPECT_EQ(whole.zeroAt, 4u);

  // What follows the zero is not looked at: here, what makes it no text.
  const std::string cp932 = Sjis("あ") + std::string("\0\xFF", 2);
  const CFileText before = ReadFileText(cp932, std::nullopt, true);
  EXPECT_EQ(before.text, Sjis("あ"));
  EXPECT_EQ(before.zeroAt, 2u);
  EXPECT_FALSE(before.fitsNone);
  const CFileText all = ReadFileText(cp932, std::nullopt, false);
  EXPECT_EQ(all.text, cp932);
  EXPECT_TRUE(all.fitsNone);
  EXPECT_FALSE(ReadFileText(cp932, kCp932, false).fitsNone);  // not detected
}

TEST(ConvertMode, GoesToAndFromEveryEncoding) {
  const std::vector<std::string> lines = {
      "r です。 でした。", "r ① ②",   // NEC's row 13
      "r ｶﾞ ｷﾞ",           "r 𠮷 吉",  // line 4: neither CP932 nor EUC-JP has it
      "r ⅰ ⅱ",            // IBM's rows in CP932, rows 89-92 in EUC-JP
  };
  const CMode utf8 = ModeOfLines(kUtf8, lines);
  const struct {
    CTextEncoding target;
    CTextEncoding modeEncoding;
    std::vector<int> leftOut;
    std::string (*write)(std::string_view);
  } cases[] = {
      {kEucJp, kEucJp, {4}, [](std::string_view t) { return *ConvertText(t, kUtf8, kEucJp); }},
      {kCp932, kCp932, {4}, [](std::string_view t) { return *ConvertText(t, kUtf8, kCp932); }},
      {kUtf16Le, kUtf8, {}, [](std::string_view t) { return std::string(t); }},
      {kUtf16Be, kUtf8, {}, [](std::string_view t) { return std::string(t); }},
  };
  for (const auto& c : cases) {
    const CModeForEncoding converted = ConvertMode(utf8, c.target);
    EXPECT_EQ(converted.leftOutLines, c.leftOut);
    EXPECT_EQ(converted.mode.GetEncoding(), c.modeEncoding);
    EXPECT_EQ(converted.mode.GetRules()[0].GetPattern(), c.write("です。"));
    EXPECT_EQ(converted.mode.GetRules()[1].GetTexts()[0], c.write("②"));
    EXPECT_EQ(converted.mode.GetRules()[2].GetPattern(), c.write("ｶﾞ"));
    EXPECT_EQ(converted.mode.GetRules().back().GetTexts()[0], c.write("ⅱ"));
  }

  // From EUC-JP: a rule of JIS X 0212 stays in EUC-JP only; one that is no
  // EUC-JP is left out even there.
  const CMode euc = ModeOfLines(kEucJp, {"r " + Euc("です。") + " " + Euc("でした。"), "r \x8F\xB0\xA1 x", "r \xA4 y"});
  const CModeForEncoding own = ConvertMode(euc, kEucJp);
  EXPECT_EQ(own.leftOutLines, (std::vector<int>{3}));
  EXPECT_EQ(own.mode.GetRules()[1].GetPattern(), "\x8F\xB0\xA1");
  for (const CTextEncoding target : {kUtf8, kCp932, kUtf16Le}) {
    const CModeForEncoding converted = ConvertMode(euc, target);
    EXPECT_EQ(converted.leftOutLines, (std::vector<int>{2, 3}));
    EXPECT_EQ(ConvertText(converted.mode.GetRules()[0].GetTexts()[0], EncodingInfo(target).textEncoding, kUtf8),
              "でした。");
  }
}

}  // namespace
