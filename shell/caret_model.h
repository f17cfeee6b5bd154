#ifndef QUIPSTER_SHELL_CARET_MODEL_H_
#define QUIPSTER_SHELL_CARET_MODEL_H_

#include <QString>
#include <QtGlobal>
#include <utility>

#include "shell/view_lines.h"
#include "shell/view_text_buffer.h"

// The caret of a text view and the selection it makes: the anchor where the
// selection starts and the caret's position where it ends (the same while
// nothing is selected), in UTF-16 offsets of the text as shown, and the
// moves that the keys, the mouse and screen readers make with them.
//
// A character is a UTF-16 unit, a line end (CR, LF or CR LF) one step. The
// lines are the text's lines on screen (CViewLines): at the end of a wrapped
// line the caret is upstream, on that line, rather than at the start of the
// next. Up and Down, and Page Up and Page Down, aim at the column the first
// of them started from for as long as they follow each other. Words are the
// toolkit's word boundaries, looked for within kWordWindow characters of
// the caret in its paragraph, so that a move costs the same in a paragraph
// of any length.
//
// Logic alone: it moves over the buffer's text and the lines (wrapping them
// as far as a move needs), and draws, scrolls and tells nothing; whoever
// moves it shows the result, and turns the page for Page Up and Page Down.
// Positions it is given must be within the text; Go() needs the lines
// restarted (CViewLines::Restart). Refers to both, which must outlive it.
class CCaretModel {
 public:
  static constexpr qsizetype kWordWindow = 1024;

  enum class Move {
    NextChar,
    PreviousChar,
    NextWord,
    PreviousWord,
    NextLine,
    PreviousLine,
    StartOfLine,
    EndOfLine,
    StartOfText,
    EndOfText,
    NextPage,
    PreviousPage,
  };

  CCaretModel(const CViewTextBuffer& text, CViewLines& lines) : m_text(text), m_lines(lines) {}

  qsizetype Position() const { return m_position; }
  qsizetype Anchor() const { return m_anchor; }
  bool IsUpstream() const { return m_bUpstream; }
  bool HasSelection() const { return m_anchor != m_position; }
  // The selection's start and end, the same while nothing is selected.
  std::pair<qsizetype, qsizetype> Selection() const {
    return {std::min(m_anchor, m_position), std::max(m_anchor, m_position)};
  }
  QString SelectedText() const;

  // At the start of the text, nothing selected: for a new text.
  void Reset();
  // To `position`; with `extend` the selection goes from the anchor to it,
  // otherwise nothing is selected.
  void MoveTo(qsizetype position, bool extend, bool upstream);
  // From `anchor` to `caret`, which is where the caret goes.
  void Select(qsizetype anchor, qsizetype caret);
  void SelectAll();
  // The word at `position`, or before it at the end of its paragraph; false,
  // changing nothing, in an empty paragraph.
  bool SelectWordAt(qsizetype position);
  // Moves the caret; with `extend` the selection goes with it. A page is
  // `page` lines. Left or Right without `extend` while something is selected
  // go to that side of the selection.
  void Go(Move move, bool extend, int page);

 private:
  void Put(qsizetype position, bool extend, bool upstream);
  void StepOverChar(bool forward, bool extend);
  // Up or Down `count` lines (a negative count up), towards the goal column.
  void MoveByLines(int count, bool extend);
  // The text decoded as far as the paragraph holding `position`, which is
  // all that words are looked for in: the rest of a long text may wait.
  const QString& TextAround(qsizetype position) const;
  // The part of the paragraph around `position` that words are looked for
  // in: up to kWordWindow characters on either side.
  std::pair<qsizetype, qsizetype> WordWindow(qsizetype position) const;
  qsizetype NextWordStart(qsizetype position) const;
  qsizetype PreviousWordStart(qsizetype position) const;

  const CViewTextBuffer& m_text;
  CViewLines& m_lines;
  qsizetype m_anchor = 0;
  qsizetype m_position = 0;
  bool m_bUpstream = false;
  qreal m_goalX = -1;  // where Up and Down aim, while they follow each other
};

#endif  // QUIPSTER_SHELL_CARET_MODEL_H_
