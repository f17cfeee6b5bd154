// The user's input while a text is transformed, on a real X server
// (on_x_display.sh), whose queue of input the offscreen platform lacks: a
// key and a click on the menu bar given during a pass reach the main window
// only once the pass is over, before its progress shows as after. The
// input is given as the user gives it, through the X server (xdotool).

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <memory>

#include "document/qt/progress_dlg.h"
#include "shell/main_frame.h"
#include "testing/hand_clock.h"

namespace {

// The keys and clicks that reach `frame` or a widget inside it (a click
// where the one before was may come as a double click).
class CInputRecorder final : public QObject {
 public:
  explicit CInputRecorder(QWidget& frame) : m_frame(frame) { qApp->installEventFilter(this); }
  ~CInputRecorder() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(object);
    const bool inFrame = widget != nullptr && (widget == &m_frame || m_frame.isAncestorOf(widget));
    if (inFrame && event->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(event)->key();
    const bool click = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (inFrame && click) ++clicks;
    return false;
  }
  QList<int> keys;
  int clicks = 0;

 private:
  QWidget& m_frame;
};

bool Xdotool(const QStringList& arguments) { return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0; }

QString Number(int number) { return QString::number(number); }

}  // namespace

class X11InputDuringPassTest : public QObject {
  Q_OBJECT

 private slots:
  void inputWaitsForTheEndOfThePass_data() {
    QTest::addColumn<int>("givenAt");  // milliseconds into the pass
    QTest::addColumn<bool>("shown");   // whether the progress shows meanwhile
    QTest::newRow("before the progress shows") << 0 << false;
    QTest::newRow("once it shows") << CProgressDlg::kShowAfterMs + CProgressDlg::kSettleMs << true;
  }
  void inputWaitsForTheEndOfThePass() {
    QFETCH(int, givenAt);
    QFETCH(bool, shown);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) QSKIP("no xdotool");
    CMainFrame frame;
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    CInputRecorder input(frame);

    CHandClock clock;
    auto progress = std::make_unique<CProgressDlg>(&frame, clock.Clock());
    progress->StartOver(frame.frameGeometry());
    progress->SetStep(5);
    progress->SetPos(0);
    clock.now = givenAt;
    progress->Pulse();
    QCOMPARE(progress->isVisible(), shown);

    // A key to the main window, a click on its first menu.
    QVERIFY(Xdotool(
        {QStringLiteral("key"), QStringLiteral("--window"), QString::number(frame.winId()), QStringLiteral("End")}));
    QMenuBar* bar = frame.menuBar();
    const QPoint menu = bar->mapToGlobal(bar->actionGeometry(bar->actions().constFirst()).center());
    QVERIFY(Xdotool({QStringLiteral("mousemove"), Number(menu.x()), Number(menu.y()), QStringLiteral("click"),
                     QStringLiteral("1")}));
    // The pass goes on a while, its pulses handling every other event.
    for (int pulse = 0; pulse < 3; ++pulse) {
      QThread::msleep(20);
      clock.now += CProgressDlg::kRepaintIntervalMs;
      progress->Pulse();
    }
    QCOMPARE(progress->isVisible(), shown);
    QVERIFY(input.keys.isEmpty());
    QCOMPARE(input.clicks, 0);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);

    progress.reset();  // the pass is over
    QTRY_COMPARE(input.keys, QList<int>{Qt::Key_End});
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    QCOMPARE(input.clicks, 1);
    QApplication::activePopupWidget()->close();
  }
};

QTEST_MAIN(X11InputDuringPassTest)
#include "x11_input_during_pass_test.moc"
