/*
 * Shows the user that a pipe's text is awaited and lets him give up. Each call of KeepWaiting
 * opens the dialog if it is due, has Qt handle events and tells whether to go on. A cancel comes
 * from the dialog or from Cancel; neither flag is ever cleared, so the answer stays false from
 * then on.
 */
#include "shell/pipe_wait_dlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "document/qt/dialog_units.h"
#include "document/qt/progress_dlg.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// "%1 に書き込まれるのを待っています。" with the path elided in the middle to
// fit `width` pixels.
QString WaitingText(const QString& path, const QFontMetrics& metrics, int width) {
  const QString text = Utf8("%1 に書き込まれるのを待っています。");
  // What the fixed words leave for the path: with 300 pixels in all and 220 for the words, 80.
  // Negative in a large font, hence the max below.
  const int room = width - metrics.horizontalAdvance(QString(text).remove(QStringLiteral("%1")));
  return text.arg(metrics.elidedText(path, Qt::ElideMiddle, std::max(room, 0)));
}

}  // namespace

CPipeWaitDlg::CPipeWaitDlg(QWidget* owner, const QString& path) : QDialog(owner) {
  const CDialogUnits units = CDialogUnits::SetUpDialog(*this, Utf8("処理中でござる。"), 182, 55);
  setWindowModality(Qt::ApplicationModal);
  const QRect labelRect = units.Rect(7, 7, 168, 8);
  m_label = new QLabel(this);
  m_label->setTextFormat(Qt::PlainText);
  m_label->setGeometry(labelRect);
  m_label->setText(WaitingText(path, QFontMetrics(font()), labelRect.width()));
  m_label->setToolTip(Utf8("%1 に書き込まれるのを待っています。").arg(path));
  auto* busy = new QProgressBar(this);
  busy->setGeometry(units.Rect(7, 19, 168, 10));
  busy->setRange(0, 0);  // no end known: it only moves
  busy->setTextVisible(false);
  m_cancel = new QPushButton(Utf8("ｷｬﾝｾﾙ"), this);
  m_cancel->setGeometry(units.Rect(66, 35, 50, 14));
  m_cancel->setDefault(true);
  m_cancel->setFocus();
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Esc and the close box reject the dialog too.
  connect(this, &QDialog::rejected, this, [this] { m_bCancelled = true; });
}

void CPipeWaitDlg::ShowOver(const QRect& mainWindow) {
  move(CProgressDlg::PlaceFor(mainWindow));
  show();
  raise();
  activateWindow();
}

CPipeWaiting::CPipeWaiting(QWidget* owner, const std::string& path, std::function<void()> ended)
    : m_owner(owner), m_strPath(QFile::decodeName(QByteArray::fromStdString(path))), m_ended(std::move(ended)) {
  m_since.start();
}

CPipeWaiting::~CPipeWaiting() {
  // By hand, since members are destroyed only after this body: `ended` must find the dialog gone.
  m_dialog.reset();
  if (m_ended) m_ended();
}

bool CPipeWaiting::KeepWaiting() {
  // A wait already given up by Cancel opens no dialog any more.
  if (!m_dialog && !m_bCancelled && m_since.elapsed() >= kShowAfterMs) {
    m_dialog = std::make_unique<CPipeWaitDlg>(m_owner, m_strPath);
    m_dialog->ShowOver(m_owner != nullptr ? m_owner->frameGeometry() : QRect());
  }
  QCoreApplication::processEvents(m_dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  // Asked after the events are handled, so that a click on ｷｬﾝｾﾙ in this very call ends the wait
  // at once.
  return !m_bCancelled && !(m_dialog && m_dialog->IsCancelled());
}
