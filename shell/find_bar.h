#ifndef QUIPSTER_SHELL_FIND_BAR_H_
#define QUIPSTER_SHELL_FIND_BAR_H_

#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The find bar at the bottom of the main window: the text to find, 次へ,
// 前へ, 「大文字と小文字を区別」 and a close button. Enter asks for the next
// match, Shift+Enter for the one before; the two buttons can be pressed
// while there is something to find. Esc anywhere in the window closes the
// bar while it shows, as the close button does. It finds nothing itself:
// it asks, and whoever answers searches the text.
class CFindBar final : public QWidget {
  Q_OBJECT

 public:
  explicit CFindBar(QWidget* parent = nullptr);

  QString Pattern() const;
  bool MatchCase() const;
  // Shows the bar with the focus on the text to find, all of it selected;
  // `pattern`, unless empty, replaces it first.
  void Open(const QString& pattern = QString());
  // Hides the bar and tells Closed().
  void Close();

  QLineEdit* PatternEdit() const { return m_pattern; }
  QPushButton* NextButton() const { return m_next; }
  QPushButton* PreviousButton() const { return m_previous; }
  QCheckBox* MatchCaseBox() const { return m_matchCase; }
  QToolButton* CloseButton() const { return m_close; }

 signals:
  void FindRequested(bool backward);
  void Closed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void UpdateButtons();

  QLineEdit* m_pattern;
  QPushButton* m_next;
  QPushButton* m_previous;
  QCheckBox* m_matchCase;
  QToolButton* m_close;
};

#endif  // QUIPSTER_SHELL_FIND_BAR_H_
