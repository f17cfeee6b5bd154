#ifndef QUIPSTER_SHELL_ABOUT_DLG_H_
#define QUIPSTER_SHELL_ABOUT_DLG_H_

#include <QDialog>

// "ﾊﾞｰｼﾞｮﾝ情報(Quipster)": the icon, "Quipster Version π" and OK, laid out
// in dialog units.
class CAboutDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* owner = nullptr);
};

#endif  // QUIPSTER_SHELL_ABOUT_DLG_H_
