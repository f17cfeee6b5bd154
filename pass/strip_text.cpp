// The tag and comment strips. On a whole text both compact it in place in
// one pass from left to right: bytes before the read position that survive
// are moved down to the write position. On a text in pieces they make the
// same scan, handing on the runs that stay and holding back, from its opener
// on, a tag or comment that a piece ends in. Every delimiter lies below
// 0x40, so none can be the second byte of a CP932 character and a byte-wise
// scan finds only real ones.

#include "pass/strip_text.h"

#include <cstring>

namespace {

// Compacts a text in place: Keep copies bytes down, Skip drops them.
class CCompactor {
 public:
  CCompactor(std::string& text, CStripRemovals* removals)
      : m_text(text),
        m_pRead(text.data()),
        m_pWrite(text.data()),
        m_pEnd(text.data() + text.size()),
        m_pRemovals(removals) {}

  const char* Read() const { return m_pRead; }
  const char* End() const { return m_pEnd; }
  std::size_t Left() const { return static_cast<std::size_t>(m_pEnd - m_pRead); }

  void KeepUpTo(const char* until) {
    const std::size_t count = static_cast<std::size_t>(until - m_pRead);
    if (m_pWrite != m_pRead) std::memmove(m_pWrite, m_pRead, count);
    m_pWrite += count;
    m_pRead += count;
  }
  void SkipUpTo(const char* until) {
    if (m_pRemovals != nullptr && until != m_pRead)
      m_pRemovals->emplace_back(m_pRead - m_text.data(), until - m_text.data());
    m_pRead += until - m_pRead;
  }

  void Finish() {
    KeepUpTo(m_pEnd);
    m_text.resize(static_cast<std::size_t>(m_pWrite - m_text.data()));
  }

 private:
  std::string& m_text;
  char* m_pRead;
  char* m_pWrite;
  char* const m_pEnd;
  CStripRemovals* const m_pRemovals;
};

const char* Find(const char* from, const char* end, char byte) {
  return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(end - from)));
}

// The first "*/" in [from, end), or null.
const char* FindBlockCloser(const char* from, const char* end) {
  while (from < end) {
    const char* star = Find(from, end, '*');
    if (star == nullptr || star + 1 >= end) return nullptr;
    if (star[1] == '/') return star;
    from = star + 1;
  }
  return nullptr;
}

// Where the scan goes on after a block comment whose closer is looked for
// from `from` on: past the closer; null without one.
const char* AfterBlockComment(const char* from, const char* end) {
  const char* closer = FindBlockCloser(from, end);
  return closer == nullptr ? nullptr : closer + 2;
}

// Where the scan goes on after a line comment whose line end is looked for
// from `from` on: at the line end, which stays whole (a CR LF from its CR, a
// bare LF); null without one.
const char* AfterLineComment(const char* from, const char* end) {
  const char* lineFeed = Find(from, end, '\n');
  if (lineFeed == nullptr) return nullptr;
  return lineFeed > from && lineFeed[-1] == '\r' ? lineFeed - 1 : lineFeed;
}

bool StartsWith(const CCompactor& text, char first, char second) {
  return text.Left() >= 2 && text.Read()[0] == first && text.Read()[1] == second;
}

}  // namespace

void StripTags(std::string& text) { StripTagsNotingRemovals(text, nullptr); }

void StripTagsNotingRemovals(std::string& text, CStripRemovals* removals) {
  CCompactor compactor(text, removals);
  for (;;) {
    const char* open = Find(compactor.Read(), compactor.End(), '<');
    if (open == nullptr) break;
    const char* close = Find(open, compactor.End(), '>');
    // Without a ">" after this "<", no later "<" has one either.
    if (close == nullptr) break;
    compactor.KeepUpTo(open);
    compactor.SkipUpTo(close + 1);
  }
  compactor.Finish();
}

void StripComments(std::string& text) { StripCommentsNotingRemovals(text, nullptr); }

void StripCommentsNotingRemovals(std::string& text, CStripRemovals* removals) {
  CCompactor compactor(text, removals);
  // Once an opener finds no closer, no later opener of its kind can.
  bool blockCloserAhead = true;
  bool lineEndAhead = true;
  for (;;) {
    const char* slash = Find(compactor.Read(), compactor.End(), '/');
    if (slash == nullptr) break;
    compactor.KeepUpTo(slash);

    while (blockCloserAhead && StartsWith(compactor, '/', '*')) {
      const char* after = AfterBlockComment(compactor.Read() + 2, compactor.End());
      if (after == nullptr) {
        blockCloserAhead = false;
        break;
      }
      compactor.SkipUpTo(after);
    }
    while (lineEndAhead && StartsWith(compactor, '/', '/')) {
      const char* after = AfterLineComment(compactor.Read() + 2, compactor.End());
      if (after == nullptr) {
        lineEndAhead = false;
        break;
      }
      compactor.SkipUpTo(after);
    }
    // The byte now at the position is not removed here; the scan goes on after it.
    if (compactor.Left() == 0) break;
    compactor.KeepUpTo(compactor.Read() + 1);
  }
  compactor.Finish();
}

CStatus CStripStage::Write(std::string_view piece) {
  if (m_error.ok() && !piece.empty()) {
    m_pPiece = piece.data();
    Take(piece);
    m_nPieceAt += piece.size();
  }
  HandGathered();
  return m_error;
}

CStatus CStripStage::Finish() {
  if (m_error.ok()) TakeTheEnd();
  HandGathered();
  return m_error;
}

void CStripStage::HandOn(const char* from, const char* to) {
  const std::size_t count = static_cast<std::size_t>(to - from);
  if (count == 0 || !m_error.ok()) return;
  if (count >= kShortRun) {
    HandGathered();
    Pass(std::string_view(from, count));
    return;
  }
  if (m_gathered.size() + count > kGathered) HandGathered();
  m_gathered.append(from, count);
}

void CStripStage::AddRemovals(const CStripRemovals& removals, std::size_t offset) {
  for (const auto& [from, to] : removals) Removed(offset + from, offset + to);
}

void CStripStage::Pass(std::string_view bytes) {
  if (m_error.ok()) m_error = m_next.Write(bytes);
}

void CStripStage::HandGathered() {
  if (!m_gathered.empty()) {
    Pass(m_gathered);
    m_gathered.clear();
  }
}

void CTagStrip::Take(std::string_view piece) {
  const char* from = piece.data();
  const char* const end = from + piece.size();
  if (!m_open.empty()) {
    const char* close = Find(from, end, '>');
    if (close == nullptr) {
      m_open.append(from, end);
      return;
    }
    m_open.clear();
    from = close + 1;
    Removed(m_nOpenAt, OffsetOf(from));
  }
  for (;;) {
    const char* open = Find(from, end, '<');
    if (open == nullptr) break;
    const char* close = Find(open, end, '>');
    HandOn(from, open);
    if (close == nullptr) {
      m_open.assign(open, end);
      m_nOpenAt = OffsetOf(open);
      return;
    }
    from = close + 1;
    Removed(OffsetOf(open), OffsetOf(from));
  }
  HandOn(from, end);
}

void CTagStrip::TakeTheEnd() {
  // A "<" still open at the end never closes: it stays, with the rest.
  HandOn(m_open);
  m_open.clear();
}

void CCommentStrip::Take(std::string_view piece) {
  const char* from = piece.data();
  const char* const end = from + piece.size();
  if (m_wait != Wait::kNothing) from = TakeUpHeld(from, end);
  if (from != nullptr) Scan(from, end);
}

void CCommentStrip::TakeTheEnd() {
  // What is held never closed and is the rest of the text, its first byte
  // where the scan stands: the strip of a whole text decides it.
  if (RecordsRemovals()) {
    CStripRemovals removals;
    StripCommentsNotingRemovals(m_held, &removals);
    AddRemovals(removals, m_nHeldAt);
  } else {
    StripComments(m_held);
  }
  HandOn(m_held);
  m_held.clear();
  m_wait = Wait::kNothing;
}

// The held bytes met the next piece, [from, end), not empty: where the scan
// of the piece goes on, or null when the piece was held as well.
const char* CCommentStrip::TakeUpHeld(const char* from, const char* end) {
  if (m_wait == Wait::kSecondByte) {
    if (*from != '*' && *from != '/') {
      // The held "/" opens nothing and stays; the scan goes on after it.
      HandOn(m_held);
      m_held.clear();
      m_wait = Wait::kNothing;
      return from;
    }
    m_wait = *from == '*' ? Wait::kBlockCloser : Wait::kLineEnd;
    m_held += *from++;
  }
  const char* resume = m_wait == Wait::kBlockCloser ? CloseBlock(from, end) : EndLine(from, end);
  if (resume == nullptr) m_held.append(from, end);
  return resume;
}

// The held block comment's end, in [from, end) or where the two meet: what
// AfterBlockComment tells, the comment dropped when it closed.
const char* CCommentStrip::CloseBlock(const char* from, const char* end) {
  // A held "*", not the opener's own, and a "/" here close it too.
  const bool closedWhereTheyMeet = from < end && *from == '/' && m_held.size() > 2 && m_held.back() == '*';
  const char* resume = closedWhereTheyMeet ? from + 1 : AfterBlockComment(from, end);
  if (resume != nullptr) {
    Removed(m_nHeldAt, OffsetOf(resume));
    m_held.clear();
    m_wait = Wait::kNothing;
  }
  return resume;
}

// The held line comment's end, in [from, end): what AfterLineComment tells,
// the comment dropped when it ended.
const char* CCommentStrip::EndLine(const char* from, const char* end) {
  const char* resume = AfterLineComment(from, end);
  if (resume == nullptr) return nullptr;
  // The CR of a CR LF may be the last byte held: it stays.
  const bool heldCarriageReturn = resume == from && *resume == '\n' && m_held.back() == '\r';
  Removed(m_nHeldAt, OffsetOf(resume) - (heldCarriageReturn ? 1 : 0));
  m_held.clear();
  m_wait = Wait::kNothing;
  if (heldCarriageReturn) HandOn("\r");
  return resume;
}

// The scan of StripComments over [from, end), the held bytes settled.
void CCommentStrip::Scan(const char* from, const char* end) {
  const char* kept = from;  // where the run that stays begins
  while (const char* slash = Find(from, end, '/')) {
    if (slash + 1 == end) return Hold(Wait::kSecondByte, kept, slash, end);
    Wait wait = Wait::kBlockCloser;
    const char* resume = nullptr;
    if (slash[1] == '*') {
      resume = AfterBlockComment(slash + 2, end);
    } else if (slash[1] == '/') {
      wait = Wait::kLineEnd;
      resume = AfterLineComment(slash + 2, end);
    } else {
      from = slash + 1;
      continue;
    }
    if (resume == nullptr) return Hold(wait, kept, slash, end);
    HandOn(kept, slash);
    Removed(OffsetOf(slash), OffsetOf(resume));
    kept = from = resume;
  }
  HandOn(kept, end);
}

// Hands on [kept, opener) and holds [opener, end).
void CCommentStrip::Hold(Wait wait, const char* kept, const char* opener, const char* end) {
  HandOn(kept, opener);
  m_held.assign(opener, end);
  m_nHeldAt = OffsetOf(opener);
  m_wait = wait;
}

CStripSink::CStripSink(bool stripTags, bool stripComments, CTextSink& next)
    : m_comments(next),
      m_tags(stripComments ? static_cast<CTextSink&>(m_comments) : next),
      m_bTags(stripTags),
      m_bComments(stripComments),
      m_first(stripTags       ? static_cast<CTextSink&>(m_tags)
              : stripComments ? static_cast<CTextSink&>(m_comments)
                              : next) {}

void CStripSink::RecordRemovalsIn(CStripRemovals* tags, CStripRemovals* comments) {
  if (m_bTags) m_tags.RecordRemovalsIn(tags);
  if (m_bComments) m_comments.RecordRemovalsIn(comments);
}

CStatus CStripSink::Finish() {
  // The comment strip takes what the tag strip still held before it ends.
  CStatus finished = m_bTags ? m_tags.Finish() : CStatus();
  if (m_bComments) finished = m_comments.Finish();
  return finished;
}
