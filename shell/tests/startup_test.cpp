// The viewer's start-up as a person sees it, on the offscreen platform, with
// a profile of its own.

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "document/qt/progress_dlg.h"
#include "document/quipster_doc.h"
#include "shell/main_frame.h"
#include "shell/quipster_app.h"
#include "shell/quipster_view.h"
#include "testing/cp932.h"
#include "testing/fakes.h"
#include "testing/own_profile_main.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Notes whether the main window was visible when a progress dialog showed.
class CProgressWatcher final : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<CProgressDlg*>(object) != nullptr) {
      ++shown;
      for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<const CMainFrame*>(widget) != nullptr) {
          ++mainWindows;
          mainWindowVisible = mainWindowVisible || widget->isVisible();
        }
      }
    }
    return false;
  }
  int shown = 0;
  int mainWindows = 0;
  bool mainWindowVisible = false;
};

}  // namespace

class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QSettings settings;
    settings.clear();
    settings.sync();
  }

  void withoutAFileTheWindowIsEmptyAndUntitled() {
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({}));
    QCOMPARE(app.MainFrame()->windowTitle(), Utf8("無題 - Quipster"));
    QVERIFY(app.MainFrame()->isVisible());
    // The platform's screen is 800 by 600: the window fits, title bar and all.
    const QRect screen = app.MainFrame()->screen()->availableGeometry();
    QVERIFY(screen.contains(app.MainFrame()->geometry().marginsAdded(QMargins(8, 32, 8, 8))));
    QCOMPARE(app.MainFrame()->View().GetText(), std::string());
    QVERIFY(messages.texts.empty());
    app.ExitInstance();
    QSettings settings;
    QCOMPARE(settings.value("Settings/frequency").toInt(), 2);
  }

  void withAFileTheTransformedTextShowsAfterTheProgress() {
    QTemporaryDir dir;
    const QString mode = dir.filePath(QStringLiteral("m.mode"));
    const QString text = dir.filePath(QStringLiteral("diary.txt"));
    WriteFile(mode, "b " + testing_cp932::Sjis("。 （笑）") + "\n");
    WriteFile(text, testing_cp932::Sjis("晴れ。"));
    {
      QSettings settings;
      settings.setValue("Settings/modeFilePath", mode);
      settings.setValue("Settings/frequency", 4);
    }
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    CProgressWatcher watcher;
    qApp->installEventFilter(&watcher);
    const bool started = app.InitInstance({QFile::encodeName(text).toStdString()});
    qApp->removeEventFilter(&watcher);
    QVERIFY(started);
    QCOMPARE(watcher.shown, 1);
    QCOMPARE(watcher.mainWindows, 1);
    QVERIFY(!watcher.mainWindowVisible);
    QCOMPARE(app.MainFrame()->View().GetText(), testing_cp932::Sjis("晴れ（笑）。"));
    QCOMPARE(app.MainFrame()->windowTitle(), Utf8("diary.txt - Quipster"));
    QVERIFY(messages.texts.empty());
    app.ExitInstance();
    QSettings settings;
    QCOMPARE(settings.value("Recent File List/File1").toString(), QDir::cleanPath(text));
  }

  void aFileThatCannotBeOpenedEndsTheProgram() {
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    const std::string missing = QDir::current().absoluteFilePath(QStringLiteral("missing.txt")).toStdString();
    QVERIFY(!app.InitInstance({"missing.txt"}));
    QCOMPARE(app.StartUpStatus(), 1);
    QCOMPARE(messages.texts, std::vector<std::string>{missing + " が見つかりません。"});
    app.ExitInstance();
  }

  void unregisterRemovesTheProfileAndEndsWithoutAWindow() {
    {
      QSettings settings;
      settings.setValue("Settings/frequency", 3);
      settings.sync();
    }
    const QString file = QSettings().fileName();
    QVERIFY(QFile::exists(file));
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(!app.InitInstance({"/Unregister"}));
    QCOMPARE(app.StartUpStatus(), 0);
    QCOMPARE(app.MainFrame(), nullptr);
    QCOMPARE(messages.texts, std::vector<std::string>{
                                 "ｼｽﾃﾑ ﾚｼﾞｽﾄﾘのｴﾝﾄﾘは削除されています、また INI ﾌｧｲﾙも削除されました。"});
    app.ExitInstance();
    QVERIFY(!QFile::exists(file));
  }

  // Another viewer on the profile may write it while this one runs: what
  // this run did not change stays as the other wrote it, and the recent
  // files of both are kept, this run's first.
  void theEndOfARunKeepsWhatAnotherViewerWroteMeanwhile() {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("mine.txt"));
    WriteFile(text, "x");
    {
      QSettings settings;
      settings.setValue("Settings/frequency", 2);
      settings.setValue("Settings/PreviewPages", 2);
      settings.setValue("Recent File List/File1", QStringLiteral("/old.txt"));
    }
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({QFile::encodeName(text).toStdString()}));
    // Another process's QSettings: one of this process on another path to
    // the same file, through a link to its folder.
    const QString link = dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(QFileInfo(QSettings().fileName()).absolutePath(), link));
    QSettings other(link + QStringLiteral("/Quipster.conf"), QSettings::IniFormat);
    other.setValue("Settings/frequency", 4);
    other.setValue("Settings/PreviewPages", 1);
    other.setValue("Recent File List/File1", QStringLiteral("/theirs.txt"));
    other.setValue("Recent File List/File2", QStringLiteral("/old.txt"));
    other.sync();
    app.ExitInstance();
    other.sync();
    QCOMPARE(other.value("Settings/frequency").toInt(), 4);
    QCOMPARE(other.value("Settings/PreviewPages").toInt(), 1);
    const QStringList recent = {other.value("Recent File List/File1").toString(),
                                other.value("Recent File List/File2").toString(),
                                other.value("Recent File List/File3").toString()};
    QCOMPARE(recent, QStringList({QDir::cleanPath(text), QStringLiteral("/theirs.txt"), QStringLiteral("/old.txt")}));
  }

  void aDroppedFileOpensAsOpenDoes() {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("dropped.txt"));
    WriteFile(text, testing_cp932::Sjis("晴れ。"));
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({}));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(dir.filePath(QStringLiteral("other.txt")))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app.MainFrame(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app.MainFrame(), &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(app.MainFrame()->windowTitle(), Utf8("dropped.txt - Quipster"));
    QCOMPARE(app.Document()->GetPathName(), QFile::encodeName(text).toStdString());
    QVERIFY(app.MainFrame()->View().GetText().starts_with(testing_cp932::Sjis("晴れ")));
    QCOMPARE(app.RecentFiles().Entries().front(), QFile::encodeName(text).toStdString());
    QVERIFY(messages.texts.empty());
    app.ExitInstance();
  }

  void ddeEndsQuietly() {
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(!app.InitInstance({"/dde"}));
    QCOMPARE(app.StartUpStatus(), 0);
    QCOMPARE(app.MainFrame(), nullptr);
    QVERIFY(messages.texts.empty());
  }

 private:
  static void WriteFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
};

int main(int argc, char** argv) { return RunWithOwnProfile<StartUpTest>(argc, argv); }

#include "startup_test.moc"
