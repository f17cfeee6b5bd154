#ifndef QUIPSTER_PASS_STRIP_TEXT_H_
#define QUIPSTER_PASS_STRIP_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/status.h"
#include "pass/text_sink.h"

// The strips that may follow the pass. Both work in place, in one pass from
// left to right, and know nothing of HTML or C++ beyond their delimiters:
// quotes, escapes and nesting mean nothing.

// The bytes a strip removed, as ranges [first, second) of the text it was
// given, from left to right, none empty and no two touching the same byte.
using CStripRemovals = std::vector<std::pair<std::size_t, std::size_t>>;

// Removes every tag: a "<" that has a ">" after it, up to the first such
// ">", both included. A "<" without a ">" after it stays, with the rest.
void StripTags(std::string& text);
// The same, adding what it removed to `removals` when that is not null.
void StripTagsNotingRemovals(std::string& text, CStripRemovals* removals);

// Removes every closed block comment, "/*" up to the next "*/" (the "*" of
// the opener never closes it), and every line comment that has a line end
// after it, from "//" up to its line end, which stays whole (CR LF or LF).
// Whichever opener comes first wins.
void StripComments(std::string& text);
void StripCommentsNotingRemovals(std::string& text, CStripRemovals* removals);

// The same strips on a text that comes in pieces, cut anywhere: sinks that
// hand the next one what stays. Put together, what a strip hands on is
// exactly what its function above makes of the pieces put together, once
// Finish has been called at the text's end. Bytes that may still go (a tag
// or comment whose end has not come yet, a "/" that ends a piece) are held
// back until the text shows what they are, so memory stays that of the
// longest open tag or comment; one that never closes is held to the end.
// What is handed on lives only during the call that hands it on. Once
// `next` reports a failure, nothing more goes to it, and its status is the
// result of every call after.
class CStripStage : public CTextSink {
 public:
  explicit CStripStage(CTextSink& next) : m_next(next) {}
  CStripStage(const CStripStage&) = delete;
  CStripStage& operator=(const CStripStage&) = delete;

  CStatus Write(std::string_view piece) final;
  // The text has ended: hands on what was held back.
  CStatus Finish();

  // From now on, adds what the strip removes to `removals` (not null), in
  // offsets of all it was given since it was made.
  void RecordRemovalsIn(CStripRemovals* removals) { m_pRemovals = removals; }

 protected:
  // Hands on what stays: short runs, such as the text between two tags, go
  // on gathered, before the call that made them returns.
  void HandOn(const char* from, const char* to);
  void HandOn(std::string_view bytes) { HandOn(bytes.data(), bytes.data() + bytes.size()); }

  // The offset, in all the strip was given, of `byte` of the piece it is
  // taking.
  std::size_t OffsetOf(const char* byte) const { return m_nPieceAt + static_cast<std::size_t>(byte - m_pPiece); }
  // The bytes [from, to) of all it was given are gone.
  void Removed(std::size_t from, std::size_t to) {
    if (m_pRemovals != nullptr && from < to) m_pRemovals->emplace_back(from, to);
  }
  bool RecordsRemovals() const { return m_pRemovals != nullptr; }
  void AddRemovals(const CStripRemovals& removals, std::size_t offset);

 private:
  static constexpr std::size_t kShortRun = 256;
  static constexpr std::size_t kGathered = std::size_t{64} << 10;

  // The strip's own: the next piece, not empty; the text's end.
  virtual void Take(std::string_view piece) = 0;
  virtual void TakeTheEnd() = 0;

  void Pass(std::string_view bytes);
  void HandGathered();

  CTextSink& m_next;
  CStatus m_error;
  std::string m_gathered;
  CStripRemovals* m_pRemovals = nullptr;
  const char* m_pPiece = nullptr;  // the piece being taken
  std::size_t m_nPieceAt = 0;      // its offset in all the strip was given
};

// StripTags on a text in pieces.
class CTagStrip final : public CStripStage {
 public:
  using CStripStage::CStripStage;

 private:
  void Take(std::string_view piece) override;
  void TakeTheEnd() override;

  std::string m_open;  // from a "<" whose ">" has not come yet
  std::size_t m_nOpenAt = 0;
};

// StripComments on a text in pieces.
class CCommentStrip final : public CStripStage {
 public:
  using CStripStage::CStripStage;

 private:
  // What the held bytes, from a "/" on, wait for to show what they are.
  enum class Wait { kNothing, kSecondByte, kBlockCloser, kLineEnd };

  void Take(std::string_view piece) override;
  void TakeTheEnd() override;
  const char* TakeUpHeld(const char* from, const char* end);
  const char* CloseBlock(const char* from, const char* end);
  const char* EndLine(const char* from, const char* end);
  void Scan(const char* from, const char* end);
  void Hold(Wait wait, const char* kept, const char* opener, const char* end);

  Wait m_wait = Wait::kNothing;
  std::string m_held;
  std::size_t m_nHeldAt = 0;
};

// The strips asked for, in pieces, as the pass runs them: tags first, then
// comments on what the tag strip hands on. With neither, the pieces go to
// `next` as they come.
class CStripSink final : public CTextSink {
 public:
  CStripSink(bool stripTags, bool stripComments, CTextSink& next);
  CStatus Write(std::string_view piece) override { return m_first.Write(piece); }
  // The text has ended: hands on what was held back.
  CStatus Finish();

  // From now on, adds what the strips asked for remove to `tags` and
  // `comments` (those asked for must not be null), each in offsets of what
  // that strip was given: the comment strip is given what the tag strip
  // hands on.
  void RecordRemovalsIn(CStripRemovals* tags, CStripRemovals* comments);

 private:
  CCommentStrip m_comments;
  CTagStrip m_tags;
  const bool m_bTags;
  const bool m_bComments;
  CTextSink& m_first;
};

#endif  // QUIPSTER_PASS_STRIP_TEXT_H_
