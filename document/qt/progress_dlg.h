#ifndef QUIPSTER_DOCUMENT_PROGRESS_DLG_H_
#define QUIPSTER_DOCUMENT_PROGRESS_DLG_H_

#include <QDialog>
#include <QElapsedTimer>
#include <QRect>

#include "pass/progress_sink.h"

class QProgressBar;

// The small modeless dialog "処理中でござる。" that stands over the main
// window while a text is transformed: a bar from 0 to 100 that the pass
// advances. The pass runs no event loop, so a change repaints the bar at
// once by itself (at most once a frame), and the pass's pulses let every window of the program
// repaint (what another window uncovered, say) every kRepaintIntervalMs,
// handling none of the user's input meanwhile: that waits for the end of
// the pass. No buttons: the pass cannot be cancelled.
class CProgressDlg final : public QDialog, public CProgressSink {
  Q_OBJECT

 public:
  explicit CProgressDlg(QWidget* owner);

  // Where the dialog's top-left corner goes for a main window whose frame
  // is `mainWindow`: 100 pixels left of its centre, level with it.
  static QPoint PlaceFor(const QRect& mainWindow);
  // Moves the dialog there, shows it and lets the window system draw it
  // without handling any input.
  void ShowOver(const QRect& mainWindow);

  void SetStep(int step) override;
  void SetPos(int pos) override;
  void StepIt() override;
  void Pulse() override;

  static constexpr int kRepaintIntervalMs = 50;
  // The least time between two drawings of the bar.
  static constexpr int kFrameMs = 16;

  // Where the pass has got to; the bar shows it within a frame.
  int Position() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Lets the windows draw what they need to, taking no input.
  void RepaintWindows();

  QProgressBar* m_progress;
  QElapsedTimer m_sinceRepaint;
  QElapsedTimer m_sinceBarDrawn;
  int m_nStep = 10;
  int m_nPos = 0;
};

#endif  // QUIPSTER_DOCUMENT_PROGRESS_DLG_H_
