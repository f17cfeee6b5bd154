#include <gtest/gtest.h>

#include "pass/strip_text.h"

namespace {

struct StripCase {
  std::string text;
  std::string result;
};

TEST(StripTags, RemovesFromEachOpenerToTheFirstCloser) {
  const StripCase cases[] = {
      {"a<b>c", "ac"},
      {"<a><b>c", "c"},  // the next tag, now at the same place, goes at once
      {"<a<b>c>", "c>"},
      {"<>", ""},
      {"x < y", "x < y"},  // no ">" after the "<"
      {"a > b", "a > b"},
      {"<!-- a > b -->", " b -->"},
      {"", ""},
      {"<p>x < y</p>", "x "},  // "< y</p>" is one tag
      {"a<b>c<d", "ac<d"},
      {"<", "<"},
      {">", ">"},
      {std::string("\x82<\0>\x82", 5), "\x82\x82"},
  };
  for (const StripCase& c : cases) {
    std::string text = c.text;
    StripTags(text);
    EXPECT_EQ(text, c.result) << "text: " << c.text;
  }
}

TEST(StripComments, RemovesClosedBlockCommentsAndLineCommentsKeepingLineEnds) {
  const StripCase cases[] = {
      {"a /* b */ c", "a  c"},
      {"/**/", ""},
      {"/*/ x */", ""},  // the "*" of the opener never closes it
      {"/* unclosed", "/* unclosed"},
      {"a /* b // c */ d", "a  d"},
      {"x; // note\r\ny", "x; \r\ny"},
      {"// note\n", "\n"},
      {"//\n", "\n"},
      {"//\r\n", "\r\n"},
      {"// a\r\r\n", "\r\n"},  // only the CR of the CR LF is line end
      {"x; // note", "x; // note"},  // no line end after it
      {"/* a */// b\r\n", "\r\n"},
      {"/* a *//* b */c", "c"},
      {"/", "/"},
      {"", ""},
      {"a // /* b\n*/ c", "a \n*/ c"},  // the line comment opened first
      {"/* a\n// b */c\n", "c\n"},
      {"/* open // b\nc // d\n", "/* open \nc \n"},  // line comments after an unclosed block go
      {"// x\n// y\n", "\n\n"},
      {"a */ b", "a */ b"},
      {"a/", "a/"},
      {"//*  */", "/"},  // no line end: the "//" stays, the "/*" at its second "/" closes
      {"// x\n/* y", "\n/* y"},
  };
  for (const StripCase& c : cases) {
    std::string text = c.text;
    StripComments(text);
    EXPECT_EQ(text, c.result) << "text: " << c.text;
  }
}

}  // namespace
