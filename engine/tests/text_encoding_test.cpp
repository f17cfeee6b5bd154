// Encodings: detection, the whole-text UTF-8 check, and conversion, held
// against the C library's codecs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "engine/cp932.h"
#include "engine/text_encoding.h"
#include "engine/utf8.h"
#include "testing/cp932.h"

namespace {

using testing_cp932::Convert;
using testing_cp932::Sjis;

constexpr CTextEncoding kCp932 = CTextEncoding::kCp932;
constexpr CTextEncoding kUtf8 = CTextEncoding::kUtf8;

TEST(DetectEncoding, UsesTheByteOrderMarkOrValidUtf8WithAHighByte) {
  const struct {
    const char* what;
    std::string text;
    CTextEncoding detected;
  } cases[] = {
      {"empty", "", kCp932},
      {"ASCII only", "Hello, world.\r\n", kCp932},
      {"a byte-order mark alone", "\xEF\xBB\xBF", kUtf8},
      {"a byte-order mark before ASCII", "\xEF\xBB\xBF" "abc", kUtf8},
      {"a byte-order mark before bytes that are no UTF-8", "\xEF\xBB\xBF\x82\xA0", kUtf8},
      {"UTF-8 kana and kanji", "今日はいい天気です。", kUtf8},
      {"UTF-8 half-width katakana", "ﾃｽﾄ", kUtf8},
      {"UTF-8 past the first plane", "晴れ😀", kUtf8},
      {"CP932 kana and kanji", Sjis("今日はいい天気です。"), kCp932},
      {"CP932 half-width katakana", Sjis("ﾃｽﾄ"), kCp932},
      {"a CP932 pair that is also UTF-8 (ﾃｩ, é)", "\xC3\xA9", kUtf8},
      {"a CP932 pair that is no UTF-8 (あ)", "\x82\xA0", kCp932},
      {"a lead byte at the end", "abc\xE3\x81", kCp932},
      {"a continuation byte alone", "a\x80z", kCp932},
      {"an overlong form", "\xC0\xAF", kCp932},
      {"a surrogate", "\xED\xA0\x80", kCp932},
      {"past U+10FFFF", "\xF4\x90\x80\x80", kCp932},
      {"a byte that is never UTF-8", "\xFF", kCp932},
      {"valid for 40 bytes, then not", std::string(40, 'a') + "あ" + std::string(60, 'b') + "\xE3", kCp932},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectEncoding(c.text), c.detected) << c.what;
}

// Whether `text` is UTF-8, one character at a time through the C library.
bool ValidPerCodec(const std::string& text) {
  try {
    Convert(text, "UTF-8", "UTF-32LE");
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

TEST(ScanUtf8, AgreesWithTheCodecOnRandomTextsOfEveryLength) {
  // Pieces of valid and invalid UTF-8 that cross the 32-byte blocks of the
  // vector check at every place; mostly valid texts, so that the check runs
  // to the end, and one piece that is wrong somewhere.
  const std::vector<std::string> good = {"a", " ", "\r\n", "é", "あ", "漢", "ｱ", "😀", "\xEF\xBB\xBF", "\xF4\x8F\xBF\xBF",
                                         "\xED\x9F\xBF", "\xEE\x80\x80"};
  const std::vector<std::string> bad = {"\x80", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xED\xA0\x80",
                                        "\xF0\x80\x80\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xE3\x81",
                                        "\xE3", "\xC3", "\xF0\x9F\x98", "\xE3\x81\x82\x80", "\x82\xA0"};
  std::mt19937 random(20261218);
  int mismatches = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 200);
    while (static_cast<int>(text.size()) < length) text += good[random() % good.size()];
    if (random() % 2 == 0) text.insert(random() % (text.size() + 1), bad[random() % bad.size()]);
    const CUtf8Scan scan = ScanUtf8(text);
    const bool high =
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (scan.valid != ValidPerCodec(text) || (scan.valid && scan.anyHighByte != high)) {
      if (mismatches++ == 0) ADD_FAILURE() << "first mismatch on " << testing::PrintToString(text);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ScanUtf8, ASequenceLeftOpenAtAnyPlaceIsWrongAlsoBeforeASCII) {
  // Before an all-ASCII block only what the block before left open tells,
  // and the blocks after it must not make that forgotten.
  for (const std::string open : {"\xC3", "\xE3\x81", "\xF0\x9F\x98", "\xE3"}) {
    for (std::size_t before = 0; before < 70; ++before) {
      const std::string text = std::string(before, 'a') + open + std::string(70, 'b') + "あ" + std::string(40, 'c');
      EXPECT_FALSE(ScanUtf8(text).valid) << before << " bytes before " << testing::PrintToString(open);
      EXPECT_FALSE(ScanUtf8(std::string(before, 'a') + open).valid) << "at the end, after " << before;
    }
  }
}

TEST(ConvertText, EveryCp932CharacterBecomesWhatTheCodecMakesOfIt) {
  int mismatches = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
    for (int second = 0; second < 256; ++second) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(second)};
      std::optional<std::string> expected;
      try {
        expected = Convert(pair, "CP932", "UTF-8");
      } catch (const std::runtime_error&) {
      }
      if (ConvertText(pair, kCp932, kUtf8) != expected && mismatches++ < 5) {
        ADD_FAILURE() << "pair " << std::hex << lead << " " << second;
      }
    }
  }
  for (int byte = 0; byte < 256; ++byte) {
    if (IsCp932LeadByte(static_cast<unsigned char>(byte))) continue;
    const std::string single(1, static_cast<char>(byte));
    std::optional<std::string> expected;
    try {
      expected = Convert(single, "CP932", "UTF-8");
    } catch (const std::runtime_error&) {
    }
    if (ConvertText(single, kCp932, kUtf8) != expected && mismatches++ < 5) ADD_FAILURE() << "byte " << byte;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ConvertText, EveryCharacterOfTheFirstPlaneGoesToCp932AsTheCodecWritesIt) {
  int mismatches = 0;
  for (char32_t character = 0; character <= 0xFFFF; ++character) {
    std::string utf8;
    if (!AppendUtf8(character, utf8)) continue;  // the surrogates
    std::optional<std::string> expected;
    try {
      expected = Convert(utf8, "UTF-8", "CP932");
    } catch (const std::runtime_error&) {
    }
    if (ConvertText(utf8, kUtf8, kCp932) != expected && mismatches++ < 5) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(character);
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(ConvertText("😀", kUtf8, kCp932), std::nullopt);
}

TEST(ConvertText, RefusesBytesThatAreNoCharacterAndWritesTheRest) {
  const struct {
    std::string text;
    CTextEncoding from;
    CTextEncoding to;
    std::optional<std::string> converted;
  } cases[] = {
      {Sjis("ます。"), kCp932, kUtf8, "ます。"},
      {"ます。", kUtf8, kCp932, Sjis("ます。")},
      {"", kCp932, kUtf8, ""},
      {"\x81", kCp932, kUtf8, std::nullopt},        // a lone lead byte
      {"\x81\x42\x82", kCp932, kUtf8, std::nullopt},  // one at the end
      {"\xA0", kCp932, kUtf8, std::nullopt},
      {"\x81\x42", kUtf8, kCp932, std::nullopt},    // no UTF-8
      {"あ\xE3", kUtf8, kUtf8, std::nullopt},
      {"あ", kUtf8, kUtf8, "あ"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertText(c.text, c.from, c.to), c.converted) << c.text;
}

// Every pair by the table, alone, amid a block of 64 bytes and across the
// edge of one (where the vector check passes the common pairs without the
// table), and the bytes around runs of ASCII, which the check one character
// at a time passes over eight at a time.
TEST(IsValidText, Cp932IsEveryByteInACharacter) {
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
    for (int second = 0; second <= 0xFF; ++second) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(second)};
      const bool character = Cp932PairCharacter(static_cast<unsigned char>(lead), static_cast<unsigned char>(second)) != u'\uFFFD';
      EXPECT_EQ(IsValidText(pair, kCp932), character) << lead << " " << second;
      for (const std::size_t before : {std::size_t{30}, std::size_t{63}}) {
        const std::string text = std::string(before, 'a') + pair + std::string(64, 'b');
        EXPECT_EQ(IsValidText(text, kCp932), character) << lead << " " << second << " after " << before << " bytes";
      }
    }
  }
  const std::string eight(8, 'a');
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {eight + eight, true},
      {eight + "\x80", false},
      {eight + eight + "\xA0" + eight, false},
      {std::string(7, 'a') + "\x82", false},  // a lead byte at the end
      {std::string(7, 'a') + "\x82\xA0" + eight + "\xB1", true},
      {eight + "\xFD", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidText(c.text, kCp932), c.valid) << c.text;
}

// Whether `text` decodes whole, one character after another.
bool DecodesWholeAsCp932(std::string_view text) {
  char32_t ignored;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = EncodingInfo(kCp932).DecodeCharacter(text.substr(at), ignored);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Valid CP932 of at least `length` bytes, pieces drawn at random.
template <std::size_t kPieces>
std::string RandomCp932(std::mt19937& random, std::size_t length, const std::string (&pieces)[kPieces]) {
  std::string text;
  while (text.size() < length) text += pieces[random() % kPieces];
  return text;
}

// Over long texts the check without vectors steps from several line starts
// at once: it and the vector check must still agree with decoding character
// by character, whatever byte is spoiled and wherever, a pair with no
// character, a lead byte before a line feed and a text that ends in one
// included.
TEST(IsValidText, Cp932OverLongTextsAgreesWithDecodingEachCharacter) {
  std::mt19937 random(7);
  const std::string pieces[] = {"\x82\xA0", "\x88\x9F", "\x93\xFA", "\x81\x81", "\xE0\xE0", "\xB1",
                                "a",        " ",        "\n",       "\x81\x42\n", "\xE0\x40"};
  const std::string spoilers[] = {"\x80", "\xA0", "\xFD", "\x82", "\n", std::string(1, '\0')};
  int invalid = 0;
  for (int round = 0; round < 60; ++round) {
    std::string text = RandomCp932(random, (std::size_t{64} << 10) + random() % (std::size_t{256} << 10), pieces);
    ASSERT_TRUE(IsValidText(text, kCp932));
    if (round % 3 == 1) text.replace(random() % text.size(), 1, spoilers[random() % std::size(spoilers)]);
    if (round % 3 == 2) {  // a pair with no character where a character begins: after a line feed
      const std::size_t feed = text.find('\n', random() % text.size());
      if (feed != std::string::npos) text.insert(feed + 1, round % 2 == 0 ? "\x88\x40" : "\x98\x73");
    }
    if (round % 10 == 1) text.back() = '\x88';  // a lead byte at the very end
    const bool expected = DecodesWholeAsCp932(text);
    invalid += expected ? 0 : 1;
    EXPECT_EQ(IsValidText(text, kCp932), expected) << "round " << round << ", " << text.size() << " bytes";
    EXPECT_EQ(IsCp932TextPortably(text), expected) << "round " << round << ", " << text.size() << " bytes";
  }
  EXPECT_GT(invalid, 10);  // the spoiled texts were looked at too
}

// The check takes 64 bytes at a time, where it tells characters apart by the
// runs of bytes that may lead a pair and passes the common pairs without the
// table: short texts that start anywhere, runs that cross blocks (E0 85 is a
// character, 85 E0 none, so a run read out of step fails), pairs outside
// the common ones, and one wrong piece anywhere.
TEST(IsValidText, Cp932InBlocksAgreesWithDecodingEachCharacter) {
  std::mt19937 random(20261219);
  const std::string pieces[] = {"\x82\xA0", "\x82\xF1", "\x83\x93", "\x83\x80", "\x88\x9F",
                                "\x98\x40", "\x81\x5B", "\x81\xFC", "\xEA\xA4", "\xE0\x85\xE0\x85\xE0\x85",
                                "\x81\x81", "\xFB\xFC", "\xB1",     "\x7F",     "a",
                                "\n"};
  const std::string spoilers[] = {"\x80",     "\xA0",     "\xFD",     "\xFF",     "\x82",     "\x82\xF2", "\x83\x97",
                                  "\x81\xAD", "\x85\x40", "\x89\x7F", "\x89\xFD", "\x82\x3F", "\x85\xE0"};
  int mismatches = 0;
  int invalid = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::size_t offset = random() % 32;  // where the text starts in its buffer
    std::string buffer = std::string(offset, 'x') + RandomCp932(random, random() % 260, pieces);
    if (random() % 2 == 0) {
      buffer.insert(offset + random() % (buffer.size() - offset + 1), spoilers[random() % std::size(spoilers)]);
    }
    const std::string_view text = std::string_view(buffer).substr(offset);
    const bool expected = DecodesWholeAsCp932(text);
    invalid += expected ? 0 : 1;
    if (IsCp932Text(text) != expected || IsCp932TextPortably(text) != expected) {
      if (mismatches++ == 0) ADD_FAILURE() << "first mismatch on " << testing::PrintToString(std::string(text));
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(invalid, 5000);
}

// Each piece at every place across the first two block edges, followed by
// ASCII and at the end of the text.
TEST(IsValidText, Cp932PiecesAtEveryPlaceOfABlock) {
  std::string run;
  for (int i = 0; i < 40; ++i) run += "\xE0\x85";
  const struct {
    std::string piece;
    bool validBeforeAscii;
    bool validAtTheEnd;
  } cases[] = {
      {"\x82\xA0", true, true},    // a pair across an edge where the lead ends a block
      {"\x82\x9F", true, true},    // a pair the table is asked about
      {"\x82\xF2", false, false},  // no character, amid a block
      {"\x89\x7F", false, false},  // no pair ends in DEL
      {"\x89\xFD", false, false},
      {"\x7F", true, true},
      {"\xA0", false, false},
      {"\x80", false, false},
      {"\xFD", false, false},
      {"\xE0", true, false},                  // E0 62 is a character
      {"\x88", false, false},                 // 88 62 is none
      {run, true, true},                      // a run of lead bytes over a block edge
      {"\x85" + run, false, false},           // the same run out of step
      {"\xE0" + run + "\x85", false, false},  // out of step after a lead
      {run + "\xE0", true, false},
  };
  for (const auto& c : cases) {
    for (std::size_t place = 0; place <= 130; ++place) {
      for (const bool atTheEnd : {false, true}) {
        const std::string text = std::string(place, 'a') + c.piece + (atTheEnd ? "" : std::string(70, 'b'));
        const bool valid = atTheEnd ? c.validAtTheEnd : c.validBeforeAscii;
        const std::string what = testing::PrintToString(c.piece) + " after " + std::to_string(place) +
                                 (atTheEnd ? " bytes, at the end" : " bytes, before ASCII");
        ASSERT_EQ(DecodesWholeAsCp932(text), valid) << what;
        EXPECT_EQ(IsCp932Text(text), valid) << what;
        EXPECT_EQ(IsCp932TextPortably(text), valid) << what;
      }
    }
  }
}

TEST(EncodingNamed, KnowsTheNamesInAnyCase) {
  EXPECT_EQ(EncodingNamed("cp932"), kCp932);
  EXPECT_EQ(EncodingNamed("Shift_JIS"), kCp932);
  EXPECT_EQ(EncodingNamed("SJIS"), kCp932);
  EXPECT_EQ(EncodingNamed("UTF-8"), kUtf8);
  EXPECT_EQ(EncodingNamed("utf8"), kUtf8);
  EXPECT_EQ(EncodingNamed("auto"), std::nullopt);
  EXPECT_EQ(EncodingNamed("EUC-JP"), CTextEncoding::kEucJp);
  EXPECT_EQ(EncodingNamed("eucjp"), CTextEncoding::kEucJp);
  EXPECT_EQ(EncodingNamed("utf-16"), CTextEncoding::kUtf16Le);
  EXPECT_EQ(EncodingNamed("UTF-16LE"), CTextEncoding::kUtf16Le);
  EXPECT_EQ(EncodingNamed("utf-16be"), CTextEncoding::kUtf16Be);
  EXPECT_EQ(EncodingNamed("euc"), std::nullopt);
  EXPECT_EQ(EncodingInfo(kCp932).displayName, "Shift_JIS");
  EXPECT_EQ(EncodingInfo(kUtf8).displayName, "UTF-8");
}

}  // namespace
