// The primary selection of X11, which a middle click pastes elsewhere: what
// the view offers there after the keys, Select All and the mouse select, with
// this platform's line ends. Runs on a real X server (on_x_display.sh): the
// offscreen platform has no primary selection.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "shell/quipster_view.h"
#include "testing/cp932.h"

namespace {

using testing_cp932::Sjis;

QString Primary() { return QGuiApplication::clipboard()->text(QClipboard::Selection); }

}  // namespace

class X11SelectionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(QGuiApplication::clipboard()->supportsSelection());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"), QClipboard::Selection);
    m_view = std::make_unique<CQuipsterView>();
    m_view->SetText(Sjis("晴れ。\r\n雨。\r風。\n"), CTextEncoding::kCp932);
    m_view->resize(400, 300);
    m_view->show();
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    m_view->setFocus();
  }
  void cleanup() { m_view.reset(); }

  void theKeysSelectIntoIt() {
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(QStringLiteral("Shift+Right, Shift+Right")));
    QTRY_COMPARE(Primary(), QString::fromUtf8("晴れ"));
  }

  void selectAllPutsTheWholeTextWithLineFeeds() {
    m_view->SelectAll();
    QTRY_COMPARE(Primary(), QString::fromUtf8("晴れ。\n雨。\n風。\n"));
    // Copy gives the clipboard the same line ends; the view keeps its own.
    m_view->Copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("晴れ。\n雨。\n風。\n"));
    QCOMPARE(m_view->SelectedText(), QString::fromUtf8("晴れ。\r\n雨。\r風。\n"));
  }

  void theMouseSelectsIntoIt() {
    QWidget* const viewport = m_view->findChild<QAbstractScrollArea*>()->viewport();
    const int middle = QFontMetrics(viewport->font()).height() / 2 + 4;
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(2, middle));
    QTest::mouseMove(viewport, QPoint(200, middle));
    QCOMPARE(Primary(), QStringLiteral("before"));  // not while the drag goes on
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(200, middle));
    QTRY_COMPARE(Primary(), QString::fromUtf8("晴れ。"));
  }

 private:
  std::unique_ptr<CQuipsterView> m_view;
};

QTEST_MAIN(X11SelectionTest)

#include "x11_selection_test.moc"
