#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "pass/strip_text.h"
#include "testing/pass_cases.h"
#include "testing/pass_fakes.h"
#include "testing/pass_model.h"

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

struct Strips {
  bool tags;
  bool comments;
};
constexpr Strips kEveryStrip[] = {{true, false}, {false, true}, {true, true}};

std::string StrippedWhole(std::string text, Strips strips) {
  if (strips.tags) StripTags(text);
  if (strips.comments) StripComments(text);
  return text;
}

// `text` through the strips in pieces, cut at `cuts` (ascending). Each piece
// is overwritten once handed over: the strips keep nothing of it but copies.
std::string StrippedInPieces(const std::string& text, const std::vector<std::size_t>& cuts, Strips strips) {
  CKeptText kept;
  CStripSink sink(strips.tags, strips.comments, kept);
  std::size_t from = 0;
  std::string piece;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const std::size_t to = i < cuts.size() ? cuts[i] : text.size();
    piece.assign(text, from, to - from);
    EXPECT_TRUE(sink.Write(piece).ok());
    piece.assign(piece.size(), '#');
    from = to;
  }
  EXPECT_TRUE(sink.Finish().ok());
  return kept.text;
}

// Texts of the delimiters, both line ends, ASCII and Japanese: ま in CP932,
// ソ in CP932 (its trail byte is "\\") and ま in UTF-8; delimiters most
// often. With `longRuns`, now and then a run that a strip hands on as it
// stands.
std::string RandomStripText(pass_model::CCaseRandom& rng, int length, bool longRuns = false) {
  static const std::vector<std::string> pieces = {"<",  ">",    "/",  "*",  "\n",       "\r",       "<",           ">",
                                                  "/",  "*",    "\n", "\r", "/",        "*",        "/*",          "*/",
                                                  "//", "\r\n", "a",  " ",  "\x82\xDC", "\x83\x5C", "\xE3\x81\xBE"};
  std::string text;
  while (static_cast<int>(text.size()) < length) {
    text += longRuns && rng.OneIn(100) ? std::string(static_cast<std::size_t>(rng.Between(200, 2000)), 'x')
                                       : rng.Pick(pieces);
  }
  return text;
}

TEST(StripSink, GivesTheWholeTextsStripsHoweverTheTextIsCut) {
  pass_model::CCaseRandom rng(0x5781B5ull);
  // Short texts cut every way into up to three pieces, empty ones included.
  for (int i = 0; i < 1500; ++i) {
    const std::string text = RandomStripText(rng, rng.Between(0, 12));
    for (const Strips strips : kEveryStrip) {
      const std::string whole = StrippedWhole(text, strips);
      for (std::size_t first = 0; first <= text.size(); ++first) {
        for (std::size_t second = first; second <= text.size(); ++second) {
          ASSERT_EQ(StrippedInPieces(text, {first, second}, strips), whole)
              << "text " << pass_model::Hex(text) << " cut at " << first << ", " << second << "; tags " << strips.tags
              << ", comments " << strips.comments;
        }
      }
    }
  }
  // Longer ones cut at random, with tags and comments across many pieces;
  // now and then one of short runs only, far more than the strips gather
  // before they hand them on, in a few long pieces.
  for (int i = 0; i < 400; ++i) {
    const bool shortRunsOnly = i % 40 == 0;
    const std::string text =
        shortRunsOnly ? RandomStripText(rng, 300000) : RandomStripText(rng, rng.Between(20, 5000), true);
    for (const Strips strips : kEveryStrip) {
      std::vector<std::size_t> cuts;
      const int count = shortRunsOnly ? rng.Between(0, 3) : rng.Between(1, 40);
      for (int k = 0; k < count; ++k) {
        cuts.push_back(static_cast<std::size_t>(rng.Between(0, static_cast<int>(text.size()))));
      }
      std::sort(cuts.begin(), cuts.end());
      ASSERT_EQ(StrippedInPieces(text, cuts, strips), StrippedWhole(text, strips))
          << "text " << pass_model::Hex(text) << "; tags " << strips.tags << ", comments " << strips.comments;
    }
  }
}

// Which bytes of a text of `size` bytes the removals cover; a failure for
// removals out of order, empty, overlapping or past the end.
std::vector<bool> RemovedBytes(const CStripRemovals& removals, std::size_t size) {
  std::vector<bool> removed(size);
  std::size_t last = 0;
  for (const auto& [from, to] : removals) {
    EXPECT_TRUE(last <= from && from < to && to <= size) << "[" << from << ", " << to << ") after " << last;
    if (to > size) break;
    for (std::size_t i = from; i < to; ++i) removed[i] = true;
    last = to;
  }
  return removed;
}

// The bytes the model's strip removes, each strip on what the one before
// left.
std::vector<bool> ModelRemovedBytes(std::string& text, bool tags) {
  std::vector<long> origins(text.size());
  for (std::size_t i = 0; i < origins.size(); ++i) origins[i] = static_cast<long>(i);
  std::vector<bool> removed(text.size(), true);
  if (tags)
    pass_model::ModelStripTags(text, nullptr, origins);
  else
    pass_model::ModelStripComments(text, nullptr, origins);
  for (const long origin : origins) removed[static_cast<std::size_t>(origin)] = false;
  return removed;
}

TEST(StripSink, ReportsTheBytesItRemovesAsTheWholeTextsStripsDo) {
  pass_model::CCaseRandom rng(0x4E30EDull);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = RandomStripText(rng, rng.Between(0, i % 10 == 0 ? 3000 : 40), true);
    for (const Strips strips : kEveryStrip) {
      SCOPED_TRACE(::testing::Message() << "text " << pass_model::Hex(text) << "; tags " << strips.tags << ", comments "
                                        << strips.comments);
      std::string model = text;
      const std::vector<bool> modelTags = strips.tags ? ModelRemovedBytes(model, true) : std::vector<bool>(text.size());
      const std::size_t afterTags = model.size();
      const std::vector<bool> modelComments =
          strips.comments ? ModelRemovedBytes(model, false) : std::vector<bool>(afterTags);

      std::string whole = text;
      CStripRemovals tags, comments;
      if (strips.tags) StripTagsNotingRemovals(whole, &tags);
      if (strips.comments) StripCommentsNotingRemovals(whole, &comments);
      ASSERT_EQ(RemovedBytes(tags, text.size()), modelTags) << "whole text";
      ASSERT_EQ(RemovedBytes(comments, afterTags), modelComments) << "whole text";

      std::vector<std::size_t> cuts;
      for (int k = rng.Between(0, 12); k > 0; --k)
        cuts.push_back(static_cast<std::size_t>(rng.Between(0, static_cast<int>(text.size()))));
      std::sort(cuts.begin(), cuts.end());
      CKeptText kept;
      CStripSink sink(strips.tags, strips.comments, kept);
      CStripRemovals pieceTags, pieceComments;
      sink.RecordRemovalsIn(&pieceTags, &pieceComments);
      std::size_t from = 0;
      for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t to = k < cuts.size() ? cuts[k] : text.size();
        ASSERT_TRUE(sink.Write(std::string_view(text).substr(from, to - from)).ok());
        from = to;
      }
      ASSERT_TRUE(sink.Finish().ok());
      ASSERT_EQ(kept.text, whole);
      ASSERT_EQ(RemovedBytes(pieceTags, text.size()), modelTags) << "in pieces";
      ASSERT_EQ(RemovedBytes(pieceComments, afterTags), modelComments) << "in pieces";
    }
  }
}

TEST(StripSink, StopsHandingOnAtTheFirstFailure) {
  for (const Strips strips : kEveryStrip) {
    CKeptText failing(1);
    CStripSink sink(strips.tags, strips.comments, failing);
    EXPECT_TRUE(sink.Write("kept").ok());
    EXPECT_EQ(sink.Write("<a> /* b */ refused").kind(), CStatus::Kind::kWriteFailed);
    EXPECT_EQ(sink.Write("c <d /* e").kind(), CStatus::Kind::kWriteFailed);
    EXPECT_EQ(sink.Finish().kind(), CStatus::Kind::kWriteFailed);
    EXPECT_EQ(failing.text, "kept");
    EXPECT_EQ(failing.calls, 2) << "nothing after the failure";
  }
}

}  // namespace
