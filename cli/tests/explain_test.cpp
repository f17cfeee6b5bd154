#include "cli/explain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PositionCase {
  std::string text;
  CTextEncoding encoding;
  std::size_t offset;
  std::size_t line;
  std::size_t column;
};

TEST(LineColumns, CountLinesAsTheViewerBreaksThemAndCharactersOfTheEncoding) {
  const PositionCase cases[] = {
      {"", CTextEncoding::kUtf8, 0, 1, 1},
      {"ab\ncd", CTextEncoding::kUtf8, 4, 2, 2},
      {"ab\r\ncd", CTextEncoding::kUtf8, 3, 1, 4},  // the LF of a CR LF ends the line it is on
      {"ab\r\ncd", CTextEncoding::kUtf8, 4, 2, 1},
      {"ab\rcd", CTextEncoding::kUtf8, 3, 2, 1},  // a lone CR ends a line
      {"a\r\r\nb", CTextEncoding::kUtf8, 4, 3, 1},
      {"\xE3\x81\xBE\xE3\x81\x99x", CTextEncoding::kUtf8, 6, 1, 3},
      {"\xE3\x81\xBE\xE3\x81\x99x", CTextEncoding::kUtf8, 4, 1, 2},  // inside a character: its column
      {"\xFF\x80x", CTextEncoding::kUtf8, 2, 1, 3},                  // bytes that are no character
      {"\xE3\x81x", CTextEncoding::kUtf8, 2, 1, 3},                  // a sequence cut short
      {"\xED\xA0\x80x", CTextEncoding::kUtf8, 3, 1, 4},              // a surrogate's form
      {"\x82\xDC\x82\xB7x", CTextEncoding::kCp932, 4, 1, 3},
      {"\x82\xDC\xB1x", CTextEncoding::kCp932, 3, 1, 3},  // a half-width katakana is one byte
      {"\x82\nx", CTextEncoding::kCp932, 2, 2, 1},        // a lead byte never takes a line end
      {"ab\r\n", CTextEncoding::kCp932, 4, 2, 1},
  };
  for (const PositionCase& c : cases) {
    CLineColumns positions(c.text, c.encoding);
    const CLineColumns::Position position = positions.At(c.offset);
    EXPECT_EQ(position.line, c.line) << c.text << " at " << c.offset;
    EXPECT_EQ(position.column, c.column) << c.text << " at " << c.offset;
  }
}

TEST(LineColumns, AskedInOrderGiveWhatEachAskedAloneGives) {
  const std::string text = "a\r\n\xE3\x81\xBE\rb\n\n\xE3\x81\x99z";
  CLineColumns inOrder(text, CTextEncoding::kUtf8);
  for (std::size_t offset = 0; offset <= text.size(); ++offset) {
    CLineColumns alone(text, CTextEncoding::kUtf8);
    const CLineColumns::Position expected = alone.At(offset);
    const CLineColumns::Position got = inOrder.At(offset);
    EXPECT_EQ(got.line, expected.line) << offset;
    EXPECT_EQ(got.column, expected.column) << offset;
    EXPECT_EQ(inOrder.At(offset).column, expected.column) << "the same offset again, " << offset;
  }
}

TEST(JsonString, DecodesToUtf8AndEscapesWhatJsonRequires) {
  const struct {
    std::string bytes;
    CTextEncoding encoding;
    std::string json;
  } cases[] = {
      {"", CTextEncoding::kUtf8, R"("")"},
      {"a\"b\\c/", CTextEncoding::kUtf8, R"("a\"b\\c/")"},
      {"\n\r\t\b\f\x01\x1F\x7F", CTextEncoding::kUtf8, "\"\\n\\r\\t\\b\\f\\u0001\\u001f\x7F\""},
      {"\x82\xDC\xB1", CTextEncoding::kCp932, "\"\xE3\x81\xBE\xEF\xBD\xB1\""},  // ま and half-width ｱ
      {"\xFF\x61\xE3\x81", CTextEncoding::kUtf8, "\"\xEF\xBF\xBD\x61\xEF\xBF\xBD\xEF\xBF\xBD\""},  // "a" between
      {"\x80\xA0", CTextEncoding::kCp932, "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      // A pair that stands for nothing is one character; a lead byte alone, at
      // the end or before a line end, is another.
      {"\x85\x40x\x82", CTextEncoding::kCp932, "\"\xEF\xBF\xBDx\xEF\xBF\xBD\""},
      {"\x82\n", CTextEncoding::kCp932, "\"\xEF\xBF\xBD\\n\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.bytes, c.encoding), c.json) << c.bytes;
}

}  // namespace
