/*
 * Keeps one run of wrapped lines that always begins at a paragraph's start and grows at either end
 * as queries ask for more. m_nFirst and m_nStart say where the run begins, m_wrap where it stops,
 * and the numbers in between follow from a line's index in m_lines. Position queries go through
 * WrapThrough and line queries through Reach, and either may drop the run and start another far
 * away with StartAt. WrapBack can shift every line number, so a caller holding a number must add
 * the amount it returns. Laid-out lines are cached apart, by start offset.
 */
#include "shell/view_lines.h"

#include <QElapsedTimer>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Both also serve as limits that are never met: WrapBack given kMostLines as its line goes by
// position alone, and given kNowhere as its position goes by line alone.
constexpr int kMostLines = std::numeric_limits<int>::max();
constexpr qsizetype kNowhere = std::numeric_limits<qsizetype>::max();

// The first line that starts after `position`.
template <typename Lines>
typename Lines::const_iterator LineAfter(const Lines& lines, qsizetype position) {
  // The line holding `position` is thus the one before the result, which is why callers subtract
  // 1.
  return std::upper_bound(lines.begin(), lines.end(), position,
                          [](qsizetype at, const auto& line) { return at < static_cast<qsizetype>(line.start); });
}

double Units(qsizetype units) { return static_cast<double>(units); }

// Clamped while still a double, as converting one out of int's range is undefined.
int ClampedLine(double line) { return static_cast<int>(std::clamp<double>(std::round(line), 0, kMostLines - 1)); }

}  // namespace

// Nothing is wrapped until Restart(), as m_bValid starts out false.
CViewLines::CViewLines(const CViewTextBuffer& text) : m_text(text) {}

void CViewLines::Hold(CHeldLines& lines, CHeldLines::iterator at, const std::vector<CLine>& more) {
  std::vector<CHeldLine> held;
  held.reserve(more.size());
  for (const CLine& line : more) {
    held.push_back({static_cast<std::uint32_t>(line.start), static_cast<std::uint32_t>(line.end)});
  }
  // The elements are built beforehand and go in at one end of the deque, so running out of memory
  // leaves it as it was.
  lines.insert(at, held.begin(), held.end());
}

// Defined here, where QTextLayout is a complete type, as m_layouts deletes such objects.
CViewLines::~CViewLines() = default;

void CViewLines::SetFont(const QFont& font, const QPaintDevice* device) {
  m_breaker.SetFont(font, device);
  m_layouts.clear();
}

void CViewLines::Clear() {
  // Must come before the lines go, as it is worked out from them.
  m_linesPerUnit = LinesPerUnit();
  m_bValid = false;
  m_lines.clear();
  m_nFirst = 0;
  m_nStart = 0;
  m_wrap = CWrapCursor();
  m_layouts.clear();
}

void CViewLines::Restart(int width, qsizetype keep) {
  m_text.Shown();  // decoding, if it was not
  qsizetype start = 0;
  int first = 0;
  if (m_bValid && !m_lines.empty() && keep > kNearUnits) {
    start = ParagraphAround(keep);
    // A paragraph inside the run keeps its exact place in the numbering; one outside it gets a
    // guess.
    const bool wrapped = start >= m_nStart && start <= qsizetype{m_lines.back().start};
    first = wrapped ? m_nFirst + static_cast<int>(LineAfter(m_lines, start) - m_lines.begin() - 1) : GuessLineAt(start);
  }
  m_nWidth = std::max(1, width);
  m_bValid = true;
  m_layouts.clear();
  StartAt(start, first);
}

void CViewLines::StartAt(qsizetype start, int first) {
  m_linesPerUnit = LinesPerUnit();  // the guess goes on from what was learned
  m_lines.clear();
  m_nStart = start;
  // Number 0 is kept for the top of the text, so a run that starts further down has at least 1.
  m_nFirst = start == 0 ? 0 : std::max(1, first);
  m_wrap = CWrapCursor();
  m_wrap.start = start;
}

int CViewLines::Count() const {
  return static_cast<int>(std::min<qsizetype>(m_nFirst + static_cast<qsizetype>(m_lines.size()), kMostLines));
}

double CViewLines::LinesPerUnit() const {
  // From the lines there are, once they are more than a few; else what was
  // learned before, or one line for every 64 units.
  if (m_lines.size() >= 8) {
    // For example, 100 lines over 5000 units give 0.02 lines per unit.
    const qsizetype span = std::max<qsizetype>(1, qsizetype{m_lines.back().end} - m_nStart);
    return static_cast<double>(m_lines.size()) / static_cast<double>(span);
  }
  return m_linesPerUnit > 0 ? m_linesPerUnit : 1.0 / 64;
}

qsizetype CViewLines::TotalUnitsGuess() const {
  const qsizetype decoded = m_text.Shown().text.size();
  const double share = m_text.DecodedShare();
  // With 65536 units decoded from a quarter of the bytes, the guess is 262144.
  return share > 0 && share < 1 ? static_cast<qsizetype>(static_cast<double>(decoded) / share) : decoded;
}

int CViewLines::ExpectedCount() const {
  if (m_wrap.done || m_lines.empty()) return Count();
  // 100 lines, with 6400 units left at 1/64 line per unit, make 200.
  const double rest = static_cast<double>(std::max<qsizetype>(0, TotalUnitsGuess() - m_wrap.start)) * LinesPerUnit();
  return static_cast<int>(std::clamp<double>(Count() + rest, Count() + 1.0, kMostLines));
}

int CViewLines::GuessLineAt(qsizetype start) const {
  if (start == 0) return 0;
  const double perUnit = LinesPerUnit();
  // Counted on from the lines there are, which may be numbered exactly.
  if (!m_lines.empty() && start >= m_wrap.start) return ClampedLine(Count() + Units(start - m_wrap.start) * perUnit);
  if (!m_lines.empty() && start < m_nStart) return ClampedLine(m_nFirst - Units(m_nStart - start) * perUnit);
  return ClampedLine(Units(start) * perUnit);
}

qsizetype CViewLines::GuessPositionOf(int line) const {
  const double perUnit = LinesPerUnit();
  double position = line / perUnit;
  if (!m_lines.empty() && line >= Count()) position = Units(m_wrap.start) + (line - Count()) / perUnit;
  if (!m_lines.empty() && line < m_nFirst) position = Units(m_nStart) - (m_nFirst - line) / perUnit;
  return static_cast<qsizetype>(std::clamp<double>(position, 0, Units(TotalUnitsGuess())));
}

qsizetype CViewLines::ParagraphAround(qsizetype position) {
  CTextModel& model = m_text.Shown();
  model.DecodeThrough(position);
  return model.ParagraphStart(position);
}

bool CViewLines::IsWrapped(int line) const {
  const int next = line + 1;
  // A line end is left out of its line's range, so only a wrapped line ends exactly where the next
  // one starts.
  return next < Count() && Line(next).start == Line(line).end;
}

void CViewLines::Wrapped(bool added) {
  if (m_onWrapped) m_onWrapped(added);
}

void CViewLines::WrapLines(int count) { WrapSome(std::max(0, count), -1); }

void CViewLines::WrapSome(int count, qsizetype through) {
  if (!m_bValid || m_wrap.done) return;
  std::vector<CLine> more;
  // WrapLines passes -1 for `through`, which no start is at or before, so there the count alone
  // decides.
  if (Count() <= count || m_wrap.start <= through) {
    // Out of memory, the lines stay as they were.
    const auto wanted = static_cast<std::size_t>(std::max(0, count - Count()));
    // Wrapping moves a copy, stored only once the lines are held, so m_wrap and m_lines still
    // agree if either step throws.
    CWrapCursor cursor = m_wrap;
    m_breaker.WrapMore(m_text.Shown(), m_nWidth, cursor, more, wanted, through);
    Hold(m_lines, m_lines.end(), more);
    m_wrap = cursor;
  }
  Wrapped(!more.empty());
}

void CViewLines::WrapThrough(qsizetype position) {
  if (!m_bValid) return;
  if (position < m_nStart) {
    const qsizetype start = ParagraphAround(position);
    if (m_nStart - start > kNearUnits) {
      StartAt(start, GuessLineAt(start));
    } else {
      WrapBack(kMostLines, position);
    }
  } else if (!m_wrap.done && position > m_wrap.start + kNearUnits) {
    const qsizetype start = ParagraphAround(position);
    // Tested again for the paragraph's start: a position deep in a huge paragraph may be far away
    // while its paragraph starts near the run or in it, and then wrapping on keeps the lines there
    // are.
    if (start > m_wrap.start + kNearUnits) StartAt(start, GuessLineAt(start));
  }
  WrapSome(0, position);
}

std::vector<CLine> CViewLines::ParagraphLines(qsizetype start) {
  CTextModel& model = m_text.Shown();
  std::vector<CLine> lines;
  CWrapCursor cursor;
  cursor.start = start;
  while (!cursor.done && cursor.start < m_nStart) m_breaker.WrapMore(model, m_nWidth, cursor, lines, lines.size(), -1);
  return lines;
}

int CViewLines::WrapBack(int line, qsizetype position) {
  if (!m_bValid) return 0;
  const CTextModel& text = m_text.Shown();
  bool added = false;
  while (m_nStart > 0 && (m_nFirst > line || m_nStart > position)) {
    const qsizetype start = text.ParagraphStart(m_nStart - 1);  // of the paragraph its line end ends
    const std::vector<CLine> lines = ParagraphLines(start);
    Hold(m_lines, m_lines.begin(), lines);
    // Counting down keeps the numbers of the lines already held; this may pass below 0 until the
    // renumbering that follows.
    m_nFirst -= static_cast<int>(lines.size());
    m_nStart = start;
    added = true;
  }
  // The guess gives way where the lines reach the top of the text, or where
  // it would number them past it.
  int renumbered = 0;
  if (m_nStart == 0) {
    renumbered = -m_nFirst;
  } else if (m_nFirst < 1) {
    // If m_nFirst has come to -9 and the guess for m_nStart is 100, all lines move up by 109, and
    // a caller's line -8 becomes 101.
    renumbered = std::max(1, ClampedLine(Units(m_nStart) * LinesPerUnit())) - m_nFirst;
  }
  m_nFirst += renumbered;
  if (added) Wrapped(true);
  return renumbered;
}

int CViewLines::Reach(int line) {
  if (!m_bValid) return line;
  const double perUnit = LinesPerUnit();
  // At 1/64 line per unit, far means more than 4096 lines away.
  const bool farBelow = line >= Count() && !m_wrap.done && (line - Count()) / perUnit > kNearUnits;
  const bool farAbove = line < m_nFirst && m_nStart > 0 && (m_nFirst - line) / perUnit > kNearUnits;
  if (farBelow || farAbove) {
    const qsizetype start = ParagraphAround(GuessPositionOf(line));
    // The new run's first line takes the number asked for, so the caller's `line` still names a
    // line in it. The distance is tested again because the paragraph found may start nearer than
    // the guess.
    if (farBelow ? start > m_wrap.start + kNearUnits : start + kNearUnits < m_nStart) StartAt(start, line);
  }
  if (line < m_nFirst) return line + WrapBack(line, kNowhere);
  WrapLines(line);
  return line;
}

int CViewLines::LineOf(qsizetype position, bool upstream) {
  WrapThrough(position);
  if (m_lines.empty()) return m_nFirst;
  int line = m_nFirst + static_cast<int>(std::max<std::ptrdiff_t>(0, LineAfter(m_lines, position) - m_lines.begin() - 1));
  if (upstream && line > m_nFirst && Line(line).start == position && IsWrapped(line - 1)) --line;
  return line;
}

int CViewLines::LineBy(int line, int count) {
  // Added in 64 bits, so a huge count cannot overflow. Unlike Reach, this wraps all the lines
  // between and never starts afresh, so the distance is counted in real lines.
  const int target = static_cast<int>(std::clamp<qint64>(qint64{line} + count, -kMostLines, kMostLines - 1));
  if (target < m_nFirst) return target + WrapBack(target, kNowhere);
  WrapLines(target);
  return target;
}

qsizetype CViewLines::StartOf(int line) {
  line = Reach(line);
  if (m_lines.empty()) return 0;
  return Line(std::clamp(line, m_nFirst, Count() - 1)).start;
}

std::pair<qsizetype, qsizetype> CViewLines::WithLineEnd(int line) {
  // Makes sure the next line is there if the text has one; without it, `line` is the last and runs
  // to the end of the text.
  WrapLines(line + 1);
  const qsizetype end = line + 1 < Count() ? Line(line + 1).start : m_text.Whole().text.size();
  return {Line(line).start, end};
}

CTextView::CPlace CViewLines::PlaceOf(int line) const {
  if (!m_bValid || m_lines.empty()) return {};
  const QString& text = m_text.Shown().text;  // decoded as far as the lines go
  const qsizetype top = Line(std::clamp(line, m_nFirst, Count() - 1)).start;
  CTextView::CPlace place;
  qsizetype paragraphStart = 0;
  for (qsizetype i = 0; i < top; ++i) {
    // A CR before an LF is passed over and the LF counted, so the pair ends one paragraph.
    if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))) {
      ++place.line;
      paragraphStart = i + 1;
    }
  }
  // The lines start at a paragraph's start, at or before this one's.
  const int first = m_nFirst + static_cast<int>(LineAfter(m_lines, paragraphStart) - m_lines.begin() - 1);
  place.row = static_cast<std::size_t>(std::max(0, line - first));
  return place;
}

int CViewLines::LineAt(const CTextView::CPlace& place) {
  // The start of that paragraph, or of the last one.
  const QString& text = m_text.Whole().text;
  const auto paragraphEnd = [&text](qsizetype from) {
    while (from < text.size() && !CTextModel::IsLineEnd(text[from])) ++from;
    return from;
  };
  qsizetype start = 0;
  for (std::size_t paragraph = 0; paragraph < place.line; ++paragraph) {
    const qsizetype end = paragraphEnd(start);
    if (end == text.size()) break;
    start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
  }
  const int first = LineOf(start, false);
  // This call cannot renumber the lines and spoil `first`: the paragraph starts within the run by
  // now, so it only wraps on. The difference is the number of the paragraph's last row, counted
  // from 0.
  const auto rows = static_cast<std::size_t>(LineOf(paragraphEnd(start), false) - first);
  return first + static_cast<int>(std::min(place.row, rows));
}

void CViewLines::WrapForAWhile() {
  constexpr qint64 kSliceNs = 4'000'000;
  QElapsedTimer slice;
  slice.start();
  // The time is looked at between pieces only, so a slice runs over by as much as its last piece
  // takes.
  while (m_bValid && !IsComplete() && slice.nsecsElapsed() < kSliceNs) {
    if (!m_wrap.done) {
      WrapLines(Count() + 64);
    } else {
      // Goes back by whole paragraphs, at least one each time, so the loop moves on even where the
      // target is below 0.
      WrapBack(m_nFirst - 64, kNowhere);
    }
  }
}

QTextLayout& CViewLines::Layout(int line) {
  const CLine range = Line(line);
  // Keyed by start, as a line's number may change while its start does not.
  std::unique_ptr<QTextLayout>& layout = m_layouts[range.start];
  if (!layout) {
    layout = m_breaker.LayOut(m_text.Shown().text, range);  // a line wrapped, so decoded
    // Far more than a screen: the others are forgotten.
    if (m_layouts.size() > 1024) {
      // Taken out before the map is cleared, which would destroy it. Layouts returned by earlier
      // calls are gone after this, so a reference must not be kept across calls.
      std::unique_ptr<QTextLayout> kept = std::move(layout);
      m_layouts.clear();
      return *(m_layouts[range.start] = std::move(kept));
    }
  }
  return *layout;
}

qreal CViewLines::XOf(qsizetype position, bool upstream) {
  // Comes first, as it may wrap or renumber; Line() then finds the line under its current number.
  const int line = LineOf(position, upstream);
  return Layout(line).lineAt(0).cursorToX(static_cast<int>(position - Line(line).start));
}

CViewLines::CHit CViewLines::HitAt(int line, qreal x) {
  // One line more than asked for, so that IsWrapped can tell whether the line goes on.
  WrapLines(std::max(line, m_nFirst) + 1);
  line = std::clamp(line, m_nFirst, Count() - 1);
  const CLine range = Line(line);
  const int column = Layout(line).lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
  const qsizetype position = range.start + std::clamp<qsizetype>(column, 0, range.end - range.start);
  // A hit past the right edge of a wrapped line from 0 to 10 gives position 10 marked upstream,
  // which keeps the caret on that line rather than at the start of the next.
  return {position, position == range.end && position > range.start && IsWrapped(line)};
}
