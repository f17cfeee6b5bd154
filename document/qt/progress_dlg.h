#ifndef QUIPSTER_DOCUMENT_PROGRESS_DLG_H_
#define QUIPSTER_DOCUMENT_PROGRESS_DLG_H_

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>

#include "pass/progress_sink.h"

class QProgressBar;

// The small modeless dialog "処理中でござる。" that stands over the main
// window while a text is transformed: a bar from 0 to 100 that the pass
// advances. It shows only once the pass has taken kShowAfterMs, so that
// a short pass, as most are, shows nothing at all; it shows with the bar
// where the pass has got to. The pass runs no event loop, so a change
// repaints the bar at once by itself (at most once a frame), and the pass's
// pulses let every window of the program repaint (what another window
// uncovered, say) every kRepaintIntervalMs, before the dialog shows as
// after, handling none of the user's input meanwhile: that waits for the
// end of the pass. No buttons: the pass cannot be cancelled.
class CProgressDlg final : public QDialog, public CProgressSink {
  Q_OBJECT

 public:
  // Milliseconds since some fixed moment, never going back.
  using CClock = std::function<qint64()>;
  static qint64 SteadyClock();

  // A hidden dialog owned by `owner`, timed by `clock` (a test's may be set
  // by hand).
  explicit CProgressDlg(QWidget* owner, CClock clock = &CProgressDlg::SteadyClock);

  // Where the dialog's top-left corner goes for a main window whose frame
  // is `mainWindow`: 100 pixels left of its centre, level with it.
  static QPoint PlaceFor(const QRect& mainWindow);
  // A pass begins over the main window whose frame is `mainWindow`: once
  // it has taken kShowAfterMs, its next progress call or pulse shows the
  // dialog there and lets the window system draw it, handling no input.
  void StartOver(const QRect& mainWindow);

  void SetStep(int step) override;
  void SetPos(int pos) override;
  void StepIt() override;
  void Pulse() override;

  static constexpr int kShowAfterMs = 200;
  static constexpr int kRepaintIntervalMs = 50;
  // For kSettleMs after the dialog shows, the pulses let the windows draw
  // every kSettleIntervalMs instead, so that the dialog is drawn as soon as
  // it is on screen.
  static constexpr int kSettleMs = 100;
  static constexpr int kSettleIntervalMs = 1;
  // The least time between two drawings of the bar.
  static constexpr int kFrameMs = 16;

  // Where the pass has got to; the bar shows it within a frame once shown.
  int Position() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Whether `interval` has gone by since `since` (always, if never).
  bool HasPassed(const std::optional<qint64>& since, int interval) const;
  // Shows the dialog if the pass has taken long enough; whether it shows.
  bool ShowWhenDue();
  // Lets the windows draw what they need to, taking no input.
  void RepaintWindows();

  CClock m_clock;
  QProgressBar* m_progress;
  QPoint m_place;
  std::optional<qint64> m_passStartedAt;
  std::optional<qint64> m_shownAt;
  std::optional<qint64> m_repaintedAt;
  std::optional<qint64> m_barDrawnAt;
  int m_nStep = 10;
  int m_nPos = 0;
};

#endif  // QUIPSTER_DOCUMENT_PROGRESS_DLG_H_
