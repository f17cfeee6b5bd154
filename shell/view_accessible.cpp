/*
 * Presents a text view to assistive tools through QAccessible. The factory MakeInterface gives an
 * interface to an object that is both a QWidget and a CAccessibleTextSource; CAccessibleTextView
 * then answers text queries from that source and keeps no text of its own. Offsets count UTF-16
 * units of ShownText, and a caller's offsets are clamped before they reach the source. The Notify
 * functions go the other way and tell the toolkit what changed in the view. InstallAccessibility
 * must run before the toolkit first asks for a view's interface.
 */
#include "shell/view_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <algorithm>

namespace {

// A read-only, multi-line text for screen readers, over a text view's
// CAccessibleTextSource.
class CAccessibleTextView final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  CAccessibleTextView(QWidget* widget, CAccessibleTextSource& source)
      : QAccessibleWidget(widget, QAccessible::EditableText), m_source(source) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The text interface is the second base, at another address in the object than the first, so
    // the cast must come before the pointer turns into void*.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
  }

  // Selection: one range at most.
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    const auto [start, end] = m_source.SelectionOffsets();
    const bool exists = selectionIndex == 0 && start != end;
    *startOffset = exists ? start : 0;
    *endOffset = exists ? end : 0;
  }
  int selectionCount() const override {
    const auto [start, end] = m_source.SelectionOffsets();
    return start != end ? 1 : 0;
  }
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int selectionIndex) override {
    // An empty range at the caret is no selection: selectionCount then finds start equal to end.
    if (selectionIndex == 0) m_source.SelectOffsets(m_source.CaretOffset(), m_source.CaretOffset());
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex != 0) return;
    m_source.SelectOffsets(Clamp(startOffset), Clamp(endOffset));
  }

  int cursorPosition() const override { return m_source.CaretOffset(); }
  void setCursorPosition(int position) override { m_source.SelectOffsets(Clamp(position), Clamp(position)); }

  QString text(int startOffset, int endOffset) const override {
    const int start = Clamp(startOffset);
    // A negative end means the end of the text: of 10 units, text(3, -1) gives the last 7.
    const int end = endOffset < 0 ? characterCount() : Clamp(endOffset);
    return start < end ? m_source.ShownText().mid(start, end - start) : QString();
  }
  // Declaring text(int, int) hides the base's other text function, so it is named again here.
  QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }

  // Lines are the lines on screen; the other boundaries are the toolkit's.
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                           int* endOffset) const override {
    if (type != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textBeforeOffset(offset, type, startOffset, endOffset);
    }
    // The unit before this line's start is in the line before: with lines [0, 5) and [5, 9),
    // offset 7 leads to Line(4), which is [0, 5). The first line has none before it.
    const int start = m_source.LineOffsets(Clamp(offset)).first;
    return start > 0 ? Line(start - 1, startOffset, endOffset) : Nothing(startOffset, endOffset);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                          int* endOffset) const override {
    if (type != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textAfterOffset(offset, type, startOffset, endOffset);
    }
    // A line's end is where the next one starts: with lines [0, 5) and [5, 9), offset 2 leads to
    // Line(5). A line that ends with the text has none after it.
    const int end = m_source.LineOffsets(Clamp(offset)).second;
    return end < characterCount() ? Line(end, startOffset, endOffset) : Nothing(startOffset, endOffset);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                       int* endOffset) const override {
    if (type != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
    }
    return Line(Clamp(offset), startOffset, endOffset);
  }

  int characterCount() const override { return static_cast<int>(m_source.ShownText().size()); }
  QRect characterRect(int offset) const override { return m_source.CharacterRect(Clamp(offset)); }
  int offsetAtPoint(const QPoint& point) const override { return m_source.OffsetAtPoint(point); }
  void scrollToSubstring(int startIndex, int endIndex) override {
    m_source.ScrollToOffsets(Clamp(startIndex), Clamp(endIndex));
  }
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    return m_source.AttributesAt(Clamp(offset), startOffset, endOffset);
  }

 private:
  // The count itself is allowed, as the caret may stand after the last character.
  int Clamp(int offset) const { return std::clamp(offset, 0, characterCount()); }

  QString Line(int offset, int* startOffset, int* endOffset) const {
    const auto [start, end] = m_source.LineOffsets(offset);
    *startOffset = start;
    *endOffset = end;
    return m_source.ShownText().mid(start, end - start);
  }
  static QString Nothing(int* startOffset, int* endOffset) {
    *startOffset = *endOffset = -1;
    return QString();
  }

  CAccessibleTextSource& m_source;
};

// Null leaves the object to the toolkit's other factories. The source and the widget are one
// object, so the reference the interface keeps lasts as long as its widget.
QAccessibleInterface* MakeInterface(const QString&, QObject* object) {
  auto* source = dynamic_cast<CAccessibleTextSource*>(object);
  auto* widget = qobject_cast<QWidget*>(object);
  if (source == nullptr || widget == nullptr) return nullptr;
  return new CAccessibleTextView(widget, *source);
}

}  // namespace

void CAccessibleTextSource::InstallAccessibility() {
  // The initialiser of a local static runs once, however often this is called, so the factory is
  // not installed twice.
  static const bool installed = [] {
    QAccessible::installFactory(MakeInterface);
    return true;
  }();
  (void)installed;
}

void CAccessibleTextSource::NotifyCaretMoved(QObject* view, int caret) {
  // Without an active assistive tool no event is built.
  if (!QAccessible::isActive()) return;
  QAccessibleTextCursorEvent event(view, caret);
  QAccessible::updateAccessibility(&event);
}

void CAccessibleTextSource::NotifySelectionChanged(QObject* view, int start, int end) {
  if (!QAccessible::isActive()) return;
  QAccessibleTextSelectionEvent event(view, start, end);
  QAccessible::updateAccessibility(&event);
}

void CAccessibleTextSource::NotifyTextReplaced(QObject* view, const QString& oldText, const QString& text) {
  if (!QAccessible::isActive()) return;
  // The change is reported at offset 0, so both strings must start where the text starts, not
  // where the two first differ.
  QAccessibleTextUpdateEvent event(view, 0, oldText, text);
  QAccessible::updateAccessibility(&event);
}
