/*
 * Builds the bar and turns its buttons and keys into signals. Clicks send FindRequested() directly
 * and Enter sends it through keyPressEvent(), with true for a backward search. Pattern() and
 * MatchCase() read the widgets when called, so a receiver gets what the bar holds at that moment.
 * The close button and Esc both go through Close().
 */
#include "shell/find_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

CFindBar::CFindBar(QWidget* parent)
    : QWidget(parent),
      m_pattern(new QLineEdit(this)),
      m_next(new QPushButton(Utf8("次へ"), this)),
      m_previous(new QPushButton(Utf8("前へ"), this)),
      m_matchCase(new QCheckBox(Utf8("大文字と小文字を区別"), this)),
      m_close(new QToolButton(this)) {
  m_pattern->setPlaceholderText(Utf8("検索する文字列"));
  m_pattern->setAccessibleName(Utf8("検索する文字列"));
  m_pattern->setClearButtonEnabled(true);
  // Room for a few words however narrow the window is: the window stays as
  // wide as the bar needs.
  m_pattern->setMinimumWidth(m_pattern->fontMetrics().averageCharWidth() * 20);
  // An auto-default button takes Enter as its own click; with this off, the key comes up to
  // keyPressEvent(), which also looks at Shift.
  for (QPushButton* button : {m_next, m_previous}) button->setAutoDefault(false);
  m_close->setIcon(
      QIcon::fromTheme(QStringLiteral("window-close"), style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
  m_close->setAutoRaise(true);
  m_close->setToolTip(Utf8("閉じる"));
  m_close->setAccessibleName(Utf8("閉じる"));

  auto* const layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(m_pattern, 1);
  layout->addWidget(m_next);
  layout->addWidget(m_previous);
  layout->addWidget(m_matchCase);
  layout->addWidget(m_close);

  connect(m_pattern, &QLineEdit::textChanged, this, &CFindBar::UpdateButtons);
  connect(m_next, &QPushButton::clicked, this, [this] { emit FindRequested(false); });
  connect(m_previous, &QPushButton::clicked, this, [this] { emit FindRequested(true); });
  connect(m_close, &QToolButton::clicked, this, &CFindBar::Close);
  // Only while the bar shows: a hidden widget's shortcuts are off.
  auto* const escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &CFindBar::Close);
  // No textChanged has come yet for the empty text, so the buttons' first state is set by hand.
  UpdateButtons();
  hide();
}

QString CFindBar::Pattern() const { return m_pattern->text(); }

bool CFindBar::MatchCase() const { return m_matchCase->isChecked(); }

void CFindBar::Open(const QString& pattern) {
  // An empty pattern leaves the last text in place, ready to be searched again.
  if (!pattern.isEmpty()) m_pattern->setText(pattern);
  show();
  m_pattern->setFocus(Qt::ShortcutFocusReason);
  m_pattern->selectAll();
}

void CFindBar::Close() {
  // Keeps Closed() from being sent again for a bar that is already hidden.
  if (isHidden()) return;
  hide();
  emit Closed();
}

void CFindBar::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter on the numeric keypad carries KeypadModifier, which would otherwise fail the comparison
  // with NoModifier.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (enter && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
    // Plain Enter also searches backward while 前へ has the focus. With nothing to find the key is
    // still used up here, not passed to the parent.
    if (!Pattern().isEmpty()) emit FindRequested(modifiers == Qt::ShiftModifier || focusWidget() == m_previous);
    return;
  }
  QWidget::keyPressEvent(event);
}

void CFindBar::UpdateButtons() {
  const bool something = !Pattern().isEmpty();
  m_next->setEnabled(something);
  m_previous->setEnabled(something);
}
