/*
 * Turns each caret command into an offset, an upstream flag and an anchor, which Put stores. Go
 * picks the target of a key move, asking the view lines for line moves and a boundary finder for
 * word moves. Put leaves the goal column alone while MoveTo drops it, which is how consecutive
 * vertical moves share one column. Word searches pass through WordWindow and TextAround, so they
 * scan a bounded stretch of decoded text.
 */
#include "shell/caret_model.h"

#include <QTextBoundaryFinder>
#include <algorithm>

QString CCaretModel::SelectedText() const {
  const auto [start, end] = Selection();
  return m_text.Whole().text.mid(start, end - start);
}

void CCaretModel::Reset() {
  m_anchor = m_position = 0;
  m_bUpstream = false;
  m_goalX = -1;
}

void CCaretModel::MoveTo(qsizetype position, bool extend, bool upstream) {
  m_goalX = -1;
  Put(position, extend, upstream);
}

// The anchor is set first because MoveTo with extend leaves it alone.
void CCaretModel::Select(qsizetype anchor, qsizetype caret) {
  m_anchor = anchor;
  MoveTo(caret, true, false);
}

void CCaretModel::SelectAll() {
  m_anchor = 0;
  MoveTo(m_text.Whole().text.size(), true, false);
}

// Without extend the anchor follows the caret, which clears the selection.
void CCaretModel::Put(qsizetype position, bool extend, bool upstream) {
  m_position = position;
  if (!extend) m_anchor = position;
  m_bUpstream = upstream;
}

bool CCaretModel::SelectWordAt(qsizetype position) {
  const auto [low, high] = WordWindow(position);
  if (low == high) return false;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, TextAround(position).constData() + low, high - low);
  qsizetype start = position;
  qsizetype end = position;
  finder.setPosition(position - low);
  // Nothing follows in the paragraph, so the word before is taken and the end stays at position.
  if (position == high) {
    start = low + std::max<qsizetype>(0, finder.toPreviousBoundary());
  } else {
    if (!finder.isAtBoundary()) start = low + std::max<qsizetype>(0, finder.toPreviousBoundary());
    // toPreviousBoundary may have moved the finder, so it is put back before looking for the end.
    finder.setPosition(position - low);
    const qsizetype next = finder.toNextBoundary();
    end = next == -1 ? high : low + next;
  }
  m_anchor = start;
  MoveTo(end, true, end > start);  // a word that ends a wrapped line keeps the caret on that line
  return true;
}

void CCaretModel::Go(Move move, bool extend, int page) {
  const bool vertical =
      move == Move::NextLine || move == Move::PreviousLine || move == Move::NextPage || move == Move::PreviousPage;
  if (!vertical) m_goalX = -1;

  // Anchor 7 and caret 3 collapse to 3 on Left and 7 on Right, whichever end the caret was at,
  // without a further step.
  if (!extend && HasSelection() && (move == Move::NextChar || move == Move::PreviousChar)) {
    const auto [start, end] = Selection();
    Put(move == Move::NextChar ? end : start, false, false);
    return;
  }

  switch (move) {
    case Move::NextChar: StepOverChar(true, extend); return;
    case Move::PreviousChar: StepOverChar(false, extend); return;
    case Move::NextWord: {
      const qsizetype to = NextWordStart(m_position);
      if (to == m_position) {
        Go(Move::NextChar, extend, page);  // from the end of a paragraph to the next
      } else {
        Put(to, extend, false);
      }
      return;
    }
    case Move::PreviousWord: {
      const qsizetype to = PreviousWordStart(m_position);
      if (to == m_position) {
        Go(Move::PreviousChar, extend, page);
      } else {
        Put(to, extend, false);
      }
      return;
    }
    case Move::StartOfLine: Put(m_lines.Line(m_lines.LineOf(m_position, m_bUpstream)).start, extend, false); return;
    case Move::EndOfLine: {
      const int line = m_lines.LineOf(m_position, m_bUpstream);
      m_lines.WrapLines(line + 1);  // to tell whether it is wrapped
      const CLine range = m_lines.Line(line);
      // Upstream only at a wrap, where the same offset also starts the next line; an empty line
      // has no such end.
      Put(range.end, extend, m_lines.IsWrapped(line) && range.end > range.start);
      return;
    }
    case Move::StartOfText: Put(0, extend, false); return;
    case Move::EndOfText: Put(m_text.Whole().text.size(), extend, false); return;
    case Move::NextLine: MoveByLines(1, extend); return;
    case Move::PreviousLine: MoveByLines(-1, extend); return;
    case Move::NextPage: MoveByLines(page, extend); return;
    case Move::PreviousPage: MoveByLines(-page, extend); return;
  }
}

void CCaretModel::StepOverChar(bool forward, bool extend) {
  // From the line the position starts, not the one it may end.
  const int line = m_lines.LineOf(m_position, false);
  m_lines.WrapLines(line + 1);  // the line to step over to
  const CLine here = m_lines.Line(line);
  if (forward) {
    if (m_position < here.end) {
      Put(m_position + 1, extend, false);
    } else if (line + 1 < m_lines.Count()) {
      Put(m_lines.Line(line + 1).start, extend, false);  // over the line end
    } else {
      Put(m_position, extend, false);
    }
  } else {
    const int previous = m_position > here.start ? -1 : m_lines.LineBy(line, -1);
    if (m_position > here.start) {
      Put(m_position - 1, extend, false);
    } else if (previous >= 0) {
      const qsizetype previousEnd = m_lines.Line(previous).end;
      // At a wrap the previous line ends where this one starts, so the caret steps back one unit.
      // At a line end it ends earlier: in "ab\r\ncd" offset 4 goes to 2, over both CR and LF.
      Put(previousEnd < m_position ? previousEnd : m_position - 1, extend, false);
    } else {
      Put(m_position, extend, false);
    }
  }
}

void CCaretModel::MoveByLines(int count, bool extend) {
  // Measured only by the first of a run: from x 80 through a shorter line, the next Down still
  // aims at 80.
  if (m_goalX < 0) m_goalX = m_lines.XOf(m_position, m_bUpstream);
  const int target = m_lines.LineBy(m_lines.LineOf(m_position, m_bUpstream), count);
  m_lines.WrapLines(target + 1);
  if (target < 0) {
    Put(0, extend, false);
  } else if (target >= m_lines.Count()) {
    Put(m_text.Whole().text.size(), extend, false);
  } else {
    const CViewLines::CHit hit = m_lines.HitAt(target, m_goalX);
    Put(hit.position, extend, hit.upstream);
  }
}

const QString& CCaretModel::TextAround(qsizetype position) const {
  CTextModel& shown = m_text.Shown();
  shown.DecodeThrough(position);
  return shown.text;
}

// Offset 5000 deep inside a very long paragraph gives 3976 to 6024; low equals high only in an
// empty paragraph.
std::pair<qsizetype, qsizetype> CCaretModel::WordWindow(qsizetype position) const {
  const QString& text = TextAround(position);
  const QChar* const chars = text.constData();
  qsizetype low = position;
  while (low > 0 && position - low < kWordWindow && !CTextModel::IsLineEnd(chars[low - 1])) --low;
  qsizetype high = position;
  while (high < text.size() && high - position < kWordWindow && !CTextModel::IsLineEnd(chars[high])) ++high;
  return {low, high};
}

qsizetype CCaretModel::NextWordStart(qsizetype position) const {
  const auto [low, high] = WordWindow(position);
  if (position == high) return position;
  const QChar* const chars = TextAround(position).constData();
  // The finder reads the characters in place and counts from low, so its results need low added.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, chars + low, high - low);
  finder.setPosition(position - low);
  // In "ab  cd" from 0 the boundary at 2 is before a space, so the search goes on to 4; running
  // out of boundaries gives the window's end.
  qsizetype at = finder.toNextBoundary();
  while (at != -1 && low + at < high && chars[low + at].isSpace()) at = finder.toNextBoundary();
  return at == -1 ? high : low + at;
}

qsizetype CCaretModel::PreviousWordStart(qsizetype position) const {
  const auto [low, high] = WordWindow(position);
  if (position == low) return position;
  const QChar* const chars = TextAround(position).constData();
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, chars + low, high - low);
  finder.setPosition(position - low);
  // From 4 in "ab  cd" boundaries before spaces are passed over, giving 0.
  qsizetype at = finder.toPreviousBoundary();
  while (at > 0 && chars[low + at].isSpace()) at = finder.toPreviousBoundary();
  return at == -1 ? low : low + at;
}
