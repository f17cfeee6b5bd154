#include "shell/view_lines.h"

#include <QElapsedTimer>
#include <QTextLayout>
#include <algorithm>
#include <limits>

namespace {

// The first line that starts after `position`.
std::vector<CLine>::const_iterator LineAfter(const std::vector<CLine>& lines, qsizetype position) {
  return std::upper_bound(lines.begin(), lines.end(), position,
                          [](qsizetype at, const CLine& line) { return at < line.start; });
}

}  // namespace

CViewLines::CViewLines(const CViewTextBuffer& text) : m_text(text) {}

CViewLines::~CViewLines() = default;

void CViewLines::SetFont(const QFont& font, const QPaintDevice* device) {
  m_breaker.SetFont(font, device);
  m_layouts.clear();
}

void CViewLines::Clear() {
  m_bValid = false;
  m_lines.clear();
  m_wrap = CWrapCursor();
  m_layouts.clear();
}

void CViewLines::Restart(int width) {
  m_text.Shown();  // decoding, if it was not
  Clear();
  m_nWidth = std::max(1, width);
  m_bValid = true;
}

int CViewLines::Count() const {
  return static_cast<int>(std::min<std::size_t>(m_lines.size(), std::numeric_limits<int>::max()));
}

int CViewLines::ExpectedCount() const {
  if (m_wrap.done || m_wrap.start <= 0) return Count();
  // The share wrapped of the text decoded, times the share decoded.
  const double wrappedShare =
      static_cast<double>(m_wrap.start) / static_cast<double>(m_text.Shown().text.size()) * m_text.DecodedShare();
  const double expected = static_cast<double>(m_lines.size()) / wrappedShare;
  return static_cast<int>(std::clamp<double>(expected, Count() + 1, std::numeric_limits<int>::max()));
}

bool CViewLines::IsWrapped(int line) const {
  const auto next = static_cast<std::size_t>(line) + 1;
  return next < m_lines.size() && m_lines[next].start == m_lines[next - 1].end;
}

void CViewLines::WrapLines(int count) { WrapSome(static_cast<std::size_t>(std::max(0, count)), -1); }

void CViewLines::WrapThrough(qsizetype position) { WrapSome(0, position); }

void CViewLines::WrapSome(std::size_t count, qsizetype through) {
  if (!m_bValid || m_wrap.done) return;
  const std::size_t before = m_lines.size();
  m_breaker.WrapMore(m_text.Shown(), m_nWidth, m_wrap, m_lines, count, through);
  if (m_onWrapped) m_onWrapped(m_lines.size() != before);
}

void CViewLines::WrapForAWhile() {
  constexpr qint64 kSliceNs = 4'000'000;
  QElapsedTimer slice;
  slice.start();
  while (m_bValid && !m_wrap.done && slice.nsecsElapsed() < kSliceNs) WrapLines(Count() + 64);
}

int CViewLines::LineOf(qsizetype position, bool upstream) {
  WrapThrough(position);
  if (m_lines.empty()) return 0;
  int line = static_cast<int>(std::max<std::ptrdiff_t>(0, LineAfter(m_lines, position) - m_lines.begin() - 1));
  if (upstream && line > 0 && Line(line).start == position && IsWrapped(line - 1)) --line;
  return line;
}

qsizetype CViewLines::StartOf(int line) {
  WrapLines(line);
  if (m_lines.empty()) return 0;
  return Line(std::clamp(line, 0, Count() - 1)).start;
}

std::pair<qsizetype, qsizetype> CViewLines::WithLineEnd(int line) {
  WrapLines(line + 1);
  const qsizetype end = line + 1 < Count() ? Line(line + 1).start : m_text.Whole().text.size();
  return {Line(line).start, end};
}

CTextView::CPlace CViewLines::PlaceOf(int line) const {
  if (!m_bValid || m_lines.empty()) return {};
  const QString& text = m_text.Shown().text;  // decoded as far as the lines go
  const qsizetype top = Line(std::min(line, Count() - 1)).start;
  CTextView::CPlace place;
  qsizetype paragraphStart = 0;
  for (qsizetype i = 0; i < top; ++i) {
    if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))) {
      ++place.line;
      paragraphStart = i + 1;
    }
  }
  const auto first = static_cast<int>(LineAfter(m_lines, paragraphStart) - m_lines.begin() - 1);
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
  const auto rows = static_cast<std::size_t>(LineOf(paragraphEnd(start), false) - first);
  return first + static_cast<int>(std::min(place.row, rows));
}

QTextLayout& CViewLines::Layout(int line) {
  std::unique_ptr<QTextLayout>& layout = m_layouts[line];
  if (!layout) {
    layout = m_breaker.LayOut(m_text.Shown().text, Line(line));  // a line wrapped, so decoded
    // Far more than a screen: the others are forgotten.
    if (m_layouts.size() > 1024) {
      std::unique_ptr<QTextLayout> kept = std::move(layout);
      m_layouts.clear();
      return *(m_layouts[line] = std::move(kept));
    }
  }
  return *layout;
}

qreal CViewLines::XOf(qsizetype position, bool upstream) {
  const int line = LineOf(position, upstream);
  return Layout(line).lineAt(0).cursorToX(static_cast<int>(position - Line(line).start));
}

CViewLines::CHit CViewLines::HitAt(int line, qreal x) {
  WrapLines(line + 1);
  line = std::clamp(line, 0, Count() - 1);
  const CLine& range = Line(line);
  const int column = Layout(line).lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
  const qsizetype position = range.start + std::clamp<qsizetype>(column, 0, range.end - range.start);
  return {position, position == range.end && position > range.start && IsWrapped(line)};
}
