#ifndef QUIPSTER_SHELL_GOTO_LINE_DLG_H_
#define QUIPSTER_SHELL_GOTO_LINE_DLG_H_

#include <QDialog>

class QSpinBox;

// "行へ移動": the number of the line to go to, from 1 to the text's number
// of lines (counted by line ends), with OK and ｷｬﾝｾﾙ; it opens on the line
// the caret is in, all of it selected, so that typing replaces it. A number
// typed past either end stands for the line at that end. Laid out in
// dialog units.
class CGoToLineDlg final : public QDialog {
  Q_OBJECT

 public:
  CGoToLineDlg(int lineCount, int currentLine, QWidget* owner);

  // The line chosen, from 1.
  int Line() const;
  QSpinBox* LineBox() const { return m_line; }

 private:
  QSpinBox* m_line;
};

#endif  // QUIPSTER_SHELL_GOTO_LINE_DLG_H_
