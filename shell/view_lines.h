#ifndef QUIPSTER_SHELL_VIEW_LINES_H_
#define QUIPSTER_SHELL_VIEW_LINES_H_

#include <QFont>
#include <QtGlobal>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/document_window.h"
#include "shell/text_layout.h"
#include "shell/view_text_buffer.h"

class QPaintDevice;
class QTextLayout;

// The lines a text view shows its text in: the text of a CViewTextBuffer
// wrapped at one width by a CLineBreaker, as far as they are asked for, and
// the lines laid out for drawing and for finding positions in them.
//
// Lines are numbered from 0 at the top of the text; positions are UTF-16
// offsets of the text as shown. A line is wrapped when the next one goes on
// with its paragraph. A position where a wrapped line ends is also where the
// next line starts; `upstream` takes it as the end of the first, otherwise
// it is the start of the second.
//
// The lines wrapped are one run of them, First() to Count() - 1, from the
// start of a paragraph on: the lines a paragraph wraps into depend on the
// paragraph alone, so the run can start anywhere and its lines are the ones
// a wrap from the top of the text gives. Only the lines asked for are
// wrapped at once: those on screen, those up to wherever the caret goes,
// and where a line or a position is asked for far from the run (more than
// kNearUnits of text away: Ctrl+End in a long text, the scroll bar dragged
// far), the run starts again there, so that every query costs what the
// lines near it take, not what the text before them does. Until the run
// reaches back to the top of the text, its lines' numbers are guessed from
// the lines per unit of text wrapped so far, and they change (all by one
// amount) when the run does reach it; a line's start is what stays. Until
// the run reaches the end, ExpectedCount() guesses how many lines there
// will be, for a scroll bar. WrapForAWhile() wraps on a piece at a time,
// to the end and then back to the top, after which every number is exact.
// Every query that takes a line or a position wraps as far as it needs;
// the const ones use only the lines there are.
//
// Out of memory (std::bad_alloc) the lines stay as they were. Before the
// first Restart(), and after Clear(), there are no lines and nothing wraps. Refers to the buffer, which must outlive it and whose text
// must not change while there are lines (Clear() them first). One thread.
class CViewLines {
 public:
  // How far from the lines wrapped a query may go before they are wrapped
  // afresh around it: a few milliseconds of wrapping.
  static constexpr qsizetype kNearUnits = qsizetype{1} << 18;

  // A position, and whether it is upstream.
  struct CHit {
    qsizetype position;
    bool upstream;
  };

  explicit CViewLines(const CViewTextBuffer& text);
  ~CViewLines();
  CViewLines(const CViewLines&) = delete;
  CViewLines& operator=(const CViewLines&) = delete;

  // The font and the device it is drawn on; the lines laid out so far are
  // forgotten, the lines themselves kept (Restart() them for the new font).
  void SetFont(const QFont& font, const QPaintDevice* device);
  // One height for all lines; where their base line stands in them.
  int LineHeight() const { return m_breaker.LineHeight(); }
  int Ascent() const { return m_breaker.Ascent(); }
  qreal SpaceWidth() const { return m_breaker.SpaceWidth(); }

  // Forgets the lines, for a text that changes.
  void Clear();
  // Starts wrapping the text again, `width` pixels wide (at least 1), with
  // no lines yet: from its start, or, where `keep` is far into the text,
  // from the paragraph that holds it, numbered as that paragraph was.
  void Restart(int width, qsizetype keep = 0);
  // Whether the text is being wrapped (from Restart() until Clear()), and
  // whether at `width`.
  bool IsValid() const { return m_bValid; }
  bool IsWrappedAt(int width) const { return m_bValid && m_nWidth == width; }

  // The lines wrapped so far are First() to Count() - 1; First() is 0 once
  // they reach back to the top of the text.
  int First() const { return m_nFirst; }
  int Count() const;
  // Whether every line of the text is there, and whether its last line is.
  bool IsComplete() const { return m_wrap.done && m_nStart == 0; }
  bool ReachesEnd() const { return m_wrap.done; }
  // All the lines there will be, guessed from the lines per unit of text
  // wrapped so far (and at least one more than there are) until the lines
  // reach the end of the text.
  int ExpectedCount() const;
  // `line` of those wrapped so far.
  CLine Line(int line) const {
    const CHeldLine& held = m_lines[static_cast<std::size_t>(line - m_nFirst)];
    return {held.start, held.end};
  }
  // Whether `line` goes on in the next line, as far as the lines go.
  bool IsWrapped(int line) const;

  // Wraps on until there are more than `count` lines; until every line that
  // starts at or before `position` (from First() on) is there.
  void WrapLines(int count);
  void WrapThrough(qsizetype position);
  // Wraps on for a few milliseconds, so that whoever waits for it waits no
  // longer than that: to the end of the text, then back to its top.
  void WrapForAWhile();
  // Called after each piece of wrapping, with whether it added lines.
  using CWrapped = std::function<void(bool added)>;
  void SetWrapListener(CWrapped listener) { m_onWrapped = std::move(listener); }

  // The line holding `position`, or the first line without lines.
  int LineOf(qsizetype position, bool upstream);
  // The line `count` lines below `line` (above it, for a negative count),
  // `line` being one of those wrapped, numbered as the lines are once the
  // lines between are wrapped: less than 0 above the top of the text, Count()
  // or more below its end.
  int LineBy(int line, int count);
  // Where `line` starts (the first or the last line where there is no such
  // line); 0 with none.
  qsizetype StartOf(int line);
  // A line wrapped so far and what follows it up to the next line's start:
  // a paragraph's last line takes its line end along; the last line goes to
  // the end of the text.
  std::pair<qsizetype, qsizetype> WithLineEnd(int line);

  // Where `line` stands in the text: its paragraph (its line of the text, a
  // CR, an LF and a CR LF ending one) and its row in that paragraph. Past
  // the lines wrapped so far, rows of the last paragraph wrapped. Nothing
  // without lines.
  CTextView::CPlace PlaceOf(int line) const;
  // The line at `place`: that row of that paragraph, or the paragraph's last
  // row where it has fewer; the last paragraph where the text has fewer.
  int LineAt(const CTextView::CPlace& place);

  // These three need Restart() first (then every text, an empty one too,
  // has a line). A line wrapped so far, laid out on its own at the origin,
  // ready to draw; kept for a while (the lines painted lately).
  QTextLayout& Layout(int line);
  // How far from the left of its line `position` stands.
  qreal XOf(qsizetype position, bool upstream);
  // The position closest to `x` pixels from the left of `line` (of the
  // first or the last line where there is no such line).
  CHit HitAt(int line, qreal x);

 private:
  // Wraps on from the end of the lines, as WrapLines and WrapThrough do.
  void WrapSome(int count, qsizetype through);
  // Wraps the paragraphs before the lines until `line` is there, or
  // `position` is, or the top of the text is; returns by how much the lines
  // were numbered anew meanwhile.
  int WrapBack(int line, qsizetype position);
  // The lines of the paragraph from `start` to the start of the lines.
  std::vector<CLine> ParagraphLines(qsizetype start);
  // Wraps the lines as far as `line`, afresh around it where it is far from
  // them; returns the number it has now.
  int Reach(int line);
  // No lines, to be wrapped from `start`, a paragraph's start, its first
  // line numbered `first` (0 at the top of the text, whatever `first` is).
  void StartAt(qsizetype start, int first);
  // Where the paragraph holding `position` starts, decoding the text as far.
  qsizetype ParagraphAround(qsizetype position);
  // The number the line starting at `start` (a paragraph's start, not among
  // the lines) is guessed to have, and the position of line `line`: counted
  // on from the lines there are, at LinesPerUnit().
  int GuessLineAt(qsizetype start) const;
  qsizetype GuessPositionOf(int line) const;
  // Lines per unit of text, as far as they are known.
  double LinesPerUnit() const;
  // The units of the text, guessed from the share of it decoded so far.
  qsizetype TotalUnitsGuess() const;
  void Wrapped(bool added);

  // A line as held: half the room of a CLine, as a text has fewer than
  // 2^32 units (the document reads at most 1 GiB, and no byte decodes to
  // more than one unit), and a long text of short lines has as many lines.
  struct CHeldLine {
    std::uint32_t start;
    std::uint32_t end;
  };
  using CHeldLines = std::deque<CHeldLine>;
  static void Hold(CHeldLines& lines, CHeldLines::iterator at, const std::vector<CLine>& more);

  const CViewTextBuffer& m_text;
  CLineBreaker m_breaker;
  CHeldLines m_lines;
  int m_nFirst = 0;       // the number of m_lines.front()
  qsizetype m_nStart = 0;  // where the paragraph of m_lines.front() starts
  CWrapCursor m_wrap;     // where m_lines stop
  double m_linesPerUnit = 0;  // learned before the lines were last forgotten
  bool m_bValid = false;
  int m_nWidth = -1;
  // The lines laid out lately, by where they start.
  std::unordered_map<qsizetype, std::unique_ptr<QTextLayout>> m_layouts;
  CWrapped m_onWrapped;
};

#endif  // QUIPSTER_SHELL_VIEW_LINES_H_
