#include "document/qt/progress_dlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QWindow>

#include "document/qt/dialog_units.h"

CProgressDlg::CProgressDlg(QWidget* owner) : QDialog(owner) {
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

void CProgressDlg::ShowOver(const QRect& mainWindow) {
  move(PlaceFor(mainWindow));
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
  m_sinceRepaint.start();
  m_sinceBarDrawn.start();
}

void CProgressDlg::SetStep(int step) { m_nStep = step; }

void CProgressDlg::SetPos(int pos) {
  if (pos < m_progress->minimum() || pos > m_progress->maximum()) return;  // as the bar itself takes it
  m_nPos = pos;
  // Drawn at once, as no event loop runs, but not more often than a screen
  // shows frames: a short pass would otherwise spend most of its time
  // drawing twenty steps nobody could see. A step not drawn shows with the
  // next one drawn, or with the next pulse.
  if (m_sinceBarDrawn.isValid() && m_sinceBarDrawn.elapsed() < kFrameMs) return;
  m_progress->setValue(m_nPos);
  m_progress->repaint();
  m_sinceBarDrawn.start();
}

void CProgressDlg::StepIt() {
  // Stepping past the end starts again from the beginning, as bars do.
  int next = m_nPos + m_nStep;
  if (next > m_progress->maximum()) next = m_progress->minimum() + (next - m_progress->maximum());
  SetPos(next);
}

void CProgressDlg::Pulse() {
  if (m_sinceRepaint.isValid() && m_sinceRepaint.elapsed() < kRepaintIntervalMs) return;
  RepaintWindows();
}

void CProgressDlg::RepaintWindows() {
  m_progress->setValue(m_nPos);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  m_sinceRepaint.start();
}

int CProgressDlg::Position() const { return m_nPos; }

void CProgressDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

void CProgressDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return;  // no closing by Escape either
  QDialog::keyPressEvent(event);
}
