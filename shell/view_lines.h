#ifndef QUIPSTER_SHELL_VIEW_LINES_H_
#define QUIPSTER_SHELL_VIEW_LINES_H_

#include <QFont>
#include <QtGlobal>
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
// wrapped at one width by a CLineBreaker, from its start as far as they are
// asked for, and the lines laid out for drawing and for finding positions
// in them.
//
// Lines are numbered from 0 at the top of the text; positions are UTF-16
// offsets of the text as shown. A line is wrapped when the next one goes on
// with its paragraph. A position where a wrapped line ends is also where the
// next line starts; `upstream` takes it as the end of the first, otherwise
// it is the start of the second.
//
// Only the lines asked for are wrapped at once (those on screen, those up to
// wherever the caret goes); WrapForAWhile() does the rest a piece at a time.
// Until all are there, ExpectedCount() guesses how many there will be, for a
// scroll bar. Every query that takes a line or a position wraps as far as it
// needs; the const ones use only the lines there are.
//
// Before the first Restart(), and after Clear(), there are no lines and
// nothing wraps. Refers to the buffer, which must outlive it and whose text
// must not change while there are lines (Clear() them first). One thread.
class CViewLines {
 public:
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
  // Starts wrapping the text again from its start, `width` pixels wide
  // (at least 1), with no lines yet.
  void Restart(int width);
  // Whether the text is being wrapped (from Restart() until Clear()), and
  // whether at `width`.
  bool IsValid() const { return m_bValid; }
  bool IsWrappedAt(int width) const { return m_bValid && m_nWidth == width; }

  // The lines wrapped so far; all of them once IsComplete().
  int Count() const;
  bool IsComplete() const { return m_wrap.done; }
  // All the lines there will be, guessed from the share of the text wrapped
  // so far (and at least one more than there are) until all are there.
  int ExpectedCount() const;
  // `line` of those wrapped so far.
  const CLine& Line(int line) const { return m_lines[static_cast<std::size_t>(line)]; }
  // Whether `line` goes on in the next line, as far as the lines go.
  bool IsWrapped(int line) const;

  // Wraps on until there are more than `count` lines; until every line that
  // starts at or before `position` is there.
  void WrapLines(int count);
  void WrapThrough(qsizetype position);
  // Wraps on for a few milliseconds, so that whoever waits for it waits no
  // longer than that.
  void WrapForAWhile();
  // Called after each piece of wrapping, with whether it added lines.
  using CWrapped = std::function<void(bool added)>;
  void SetWrapListener(CWrapped listener) { m_onWrapped = std::move(listener); }

  // The line holding `position`, or the first line without lines.
  int LineOf(qsizetype position, bool upstream);
  // Where `line` starts; the last line's start past the last line, 0 with none.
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
  void WrapSome(std::size_t count, qsizetype through);

  const CViewTextBuffer& m_text;
  CLineBreaker m_breaker;
  std::vector<CLine> m_lines;
  CWrapCursor m_wrap;  // where m_lines stop
  bool m_bValid = false;
  int m_nWidth = -1;
  std::unordered_map<int, std::unique_ptr<QTextLayout>> m_layouts;
  CWrapped m_onWrapped;
};

#endif  // QUIPSTER_SHELL_VIEW_LINES_H_
