#ifndef QUIPSTER_SHELL_PIPE_WAIT_DLG_H_
#define QUIPSTER_SHELL_PIPE_WAIT_DLG_H_

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

#include "document/pipe_reading.h"

class QLabel;
class QPushButton;

// The dialog "処理中でござる。" that stands over the main window while the
// text of a pipe is awaited: the file awaited (its path elided in the
// middle, whole in the tooltip), a bar that only shows that something goes
// on, and ｷｬﾝｾﾙ, which gives the wait up, as Esc and the close box do.
// Modal: the other windows take no input while it shows.
class CPipeWaitDlg final : public QDialog {
  Q_OBJECT

 public:
  CPipeWaitDlg(QWidget* owner, const QString& path);

  // Over the main window whose frame is `mainWindow`, where the progress
  // of a pass shows.
  void ShowOver(const QRect& mainWindow);
  bool IsCancelled() const { return m_bCancelled; }
  QLabel* Label() const { return m_label; }
  QPushButton* CancelButton() const { return m_cancel; }

 private:
  QLabel* m_label;
  QPushButton* m_cancel;
  bool m_bCancelled = false;
};

// A wait for a pipe's text, as the user sees it. For a moment
// (kShowAfterMs) nothing shows, so that a pipe that is only a little slow
// shows no dialog; the program's windows are drawn meanwhile but take no
// input, which waits, as it does during a pass. Then CPipeWaitDlg shows and
// every event is handled, the dialog's among them.
class CPipeWaiting final : public CPipeWait {
 public:
  static constexpr int kShowAfterMs = 500;

  // Over `owner`, for the pipe at `path`; `ended` is called when the wait
  // is destroyed.
  CPipeWaiting(QWidget* owner, const std::string& path, std::function<void()> ended);
  ~CPipeWaiting() override;
  CPipeWaiting(const CPipeWaiting&) = delete;
  CPipeWaiting& operator=(const CPipeWaiting&) = delete;

  bool KeepWaiting() override;
  // Gives the wait up, as ｷｬﾝｾﾙ does.
  void Cancel() { m_bCancelled = true; }
  // The dialog, once it shows.
  CPipeWaitDlg* Dialog() const { return m_dialog.get(); }

 private:
  QWidget* m_owner;
  QString m_strPath;
  QElapsedTimer m_since;
  std::unique_ptr<CPipeWaitDlg> m_dialog;
  bool m_bCancelled = false;
  std::function<void()> m_ended;
};

#endif  // QUIPSTER_SHELL_PIPE_WAIT_DLG_H_
