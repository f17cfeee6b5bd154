#include "document/qt/progress_dlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProgressBar>
#include <QWindow>
#include <chrono>
#include <utility>

#include "document/qt/dialog_units.h"

qint64 CProgressDlg::SteadyClock() {
  using std::chrono::milliseconds;
  return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

CProgressDlg::CProgressDlg(QWidget* owner, CClock clock) : QDialog(owner), m_clock(std::move(clock)) {
  const CDialogUnits units = CDialogUnits::SetUpDialog(*this, QStringLiteral("処理中でござる。"), 182, 35);
  setModal(false);
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("IDC_PROGRESS"));
  m_progress->setGeometry(units.Rect(7, 7, 159, 12));
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  m_progress->setTextVisible(false);
}

QPoint CProgressDlg::PlaceFor(const QRect& mainWindow) {
  // As a rectangle's right and bottom edges lie just outside it.
  const int left = mainWindow.left();
  const int top = mainWindow.top();
  const int right = left + mainWindow.width();
  const int bottom = top + mainWindow.height();
  return {(left + right) / 2 - 100, (top + bottom) / 2};
}

void CProgressDlg::StartOver(const QRect& mainWindow) {
  m_place = PlaceFor(mainWindow);
  m_passStartedAt = m_clock();
}

bool CProgressDlg::HasPassed(const std::optional<qint64>& since, int interval) const {
  return !since || m_clock() - *since >= interval;
}

bool CProgressDlg::ShowWhenDue() {
  if (isVisible()) return true;
  if (!m_passStartedAt || !HasPassed(m_passStartedAt, kShowAfterMs)) return false;
  m_progress->setValue(m_nPos);
  move(m_place);
  show();
  raise();
  // A new window is drawn only once the window system has mapped it; wait
  // for that a little, handling nothing the user does meanwhile.
  QElapsedTimer waited;
  waited.start();
  do {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } while (windowHandle() != nullptr && !windowHandle()->isExposed() && waited.elapsed() < 500);
  repaint();
  m_shownAt = m_repaintedAt = m_barDrawnAt = m_clock();
  return true;
}

void CProgressDlg::SetStep(int step) { m_nStep = step; }

void CProgressDlg::SetPos(int pos) {
  if (pos < m_progress->minimum() || pos > m_progress->maximum()) return;  // as the bar itself takes it
  m_nPos = pos;
  if (!ShowWhenDue()) return;
  // Drawn at once, as no event loop runs, but not more often than a screen
  // shows frames: a pass would otherwise spend much of its time drawing
  // twenty steps nobody could see. A step not drawn shows with the next one
  // drawn, or with the next pulse.
  if (!HasPassed(m_barDrawnAt, kFrameMs)) return;
  m_progress->setValue(m_nPos);
  m_progress->repaint();
  m_barDrawnAt = m_clock();
}

void CProgressDlg::StepIt() {
  // Stepping past the end starts again from the beginning, as bars do.
  int next = m_nPos + m_nStep;
  if (next > m_progress->maximum()) next = m_progress->minimum() + (next - m_progress->maximum());
  SetPos(next);
}

void CProgressDlg::Pulse() {
  const bool shown = ShowWhenDue();
  // The window system may put a new window on screen a while after the
  // toolkit takes it as shown (a window manager frames it first), and it
  // is drawn there only once the events that say so are handled.
  const bool settling = shown && !HasPassed(m_shownAt, kSettleMs);
  if (HasPassed(m_repaintedAt, settling ? kSettleIntervalMs : kRepaintIntervalMs)) RepaintWindows();
}

void CProgressDlg::RepaintWindows() {
  m_progress->setValue(m_nPos);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  m_repaintedAt = m_clock();
}

int CProgressDlg::Position() const { return m_nPos; }

void CProgressDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

void CProgressDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return;  // no closing by Escape either
  QDialog::keyPressEvent(event);
}
