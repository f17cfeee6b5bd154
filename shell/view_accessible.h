#ifndef QUIPSTER_SHELL_VIEW_ACCESSIBLE_H_
#define QUIPSTER_SHELL_VIEW_ACCESSIBLE_H_

#include <QPoint>
#include <QRect>
#include <QString>
#include <utility>

class QObject;

// What a screen reader is told of a text view, in offsets of the text as
// shown (UTF-16 units): its text, selection and caret, where a character
// stands on the screen, and the lines as they are wrapped there.
class CAccessibleTextSource {
 public:
  virtual ~CAccessibleTextSource() = default;

  virtual const QString& ShownText() const = 0;
  virtual int CaretOffset() const = 0;
  // The selection's start and end, equal while nothing is selected.
  virtual std::pair<int, int> SelectionOffsets() const = 0;
  // Selects from `anchor` to `caret`, which is where the caret goes.
  virtual void SelectOffsets(int anchor, int caret) = 0;
  // In screen coordinates.
  virtual QRect CharacterRect(int offset) = 0;
  virtual int OffsetAtPoint(QPoint screen) = 0;
  virtual void ScrollToOffsets(int start, int end) = 0;
  // The line on screen holding `offset`: from its start to the start of the
  // next, so a paragraph's last line takes its line end along.
  virtual std::pair<int, int> LineOffsets(int offset) = 0;
  // The text attributes at `offset`, as "name:value;" pairs, and the run
  // around it that has them; here one run without attributes of its own.
  virtual QString AttributesAt(int offset, int* start, int* end) const {
    (void)offset;
    *start = 0;
    *end = static_cast<int>(ShownText().size());
    return QString();
  }

  // Lets screen readers reach every text view that is one of these: installs
  // the interface that tells them, once for the program.
  static void InstallAccessibility();

  // Tells screen readers that the caret, the selection or the whole text of
  // `view` changed (from `oldText`).
  static void NotifyCaretMoved(QObject* view, int caret);
  static void NotifySelectionChanged(QObject* view, int start, int end);
  static void NotifyTextReplaced(QObject* view, const QString& oldText, const QString& text);
};

#endif  // QUIPSTER_SHELL_VIEW_ACCESSIBLE_H_
