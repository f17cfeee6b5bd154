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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "document/qt/progress_dlg.h"
#include "document/quipster_doc.h"
#include "document/single_doc_manager.h"
#include "shell/commands.h"
#include "shell/main_frame.h"
#include "shell/pipe_wait_dlg.h"
#include "shell/quipster_app.h"
#include "shell/quipster_view.h"
#include "testing/cp932.h"
#include "testing/fakes.h"
#include "testing/own_profile_main.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// A writer of a named pipe that is there and never writes, until it lets go
// (or a deadline passes, so that a viewer blocking on the pipe comes back
// and the test fails rather than hangs).
class CSilentWriter {
 public:
  explicit CSilentWriter(const QString& pipe)
      : m_fd(::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK)), m_deadline([this] {
          for (int waited = 0; waited < 5000 && !m_bDone; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          LetGo();
        }) {}
  ~CSilentWriter() {
    m_bDone = true;
    m_deadline.join();
  }
  bool IsOpen() const { return m_fd >= 0; }

 private:
  void LetGo() {
    const int fd = m_fd.exchange(-1);
    if (fd >= 0) ::close(fd);
  }

  std::atomic<int> m_fd;
  std::atomic<bool> m_bDone{false};
  std::thread m_deadline;
};

CPipeWaitDlg* ShownPipeWait() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<CPipeWaitDlg*>(widget); dialog != nullptr && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// Counts the progress dialogs shown.
class CProgressWatcher final : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<CProgressDlg*>(object) != nullptr) ++shown;
    return false;
  }
  int shown = 0;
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

  // Once the application has started, something answers every command of
  // the table; the frame alone answers only its own.
  void everyCommandIsAnswered() {
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({}));
    for (const CCommandInfo& info : Commands()) QVERIFY2(app.MainFrame()->IsAnswered(info.command), info.caption);
    app.ExitInstance();
    const CMainFrame alone;
    QVERIFY(alone.IsAnswered(ui::ID_EDIT_COPY));
    QVERIFY(!alone.IsAnswered(ui::ID_FILE_RELOAD));
  }

  // The pass of a small file is over long before its progress would show:
  // the window opens with the text transformed, and nothing shows before it.
  void withAFileTheTransformedTextShowsWithoutAProgressFirst() {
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
    QCOMPARE(watcher.shown, 0);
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
      settings.setValue("Window/width", 500);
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

  // The window comes back where it was closed, maximised or not. A second
  // window while the first is up steps aside from it as before, and is not
  // maximised over it; the one closed last sets the place.
  void theWindowComesBackWhereItWasClosed() {
    CRecordedMessages messages;
    const QRect moved(40, 60, 500, 400);
    {
      CQuipsterApp app(&messages);
      QVERIFY(app.InitInstance({}));
      app.MainFrame()->setGeometry(moved);
      app.ExitInstance();
    }
    {
      CQuipsterApp app(&messages);
      QVERIFY(app.InitInstance({}));
      QCOMPARE(app.MainFrame()->geometry(), moved);
      QVERIFY(!app.MainFrame()->isMaximized());
      app.MainFrame()->showMaximized();
      app.ExitInstance();
    }
    CQuipsterApp first(&messages);
    QVERIFY(first.InitInstance({}));
    QVERIFY(first.MainFrame()->isMaximized());
    QCOMPARE(first.MainFrame()->normalGeometry(), moved);
    CQuipsterApp second(&messages);
    QVERIFY(second.InitInstance({}));
    QVERIFY(!second.MainFrame()->isMaximized());
    QCOMPARE(second.MainFrame()->geometry(), moved.translated(32, 32));
    second.ExitInstance();
    first.ExitInstance();
    QSettings settings;
    QCOMPARE(settings.value("Window/maximized").toInt(), 1);
    QCOMPARE(settings.value("Window/x").toInt(), moved.x());
    QVERIFY(messages.texts.empty());
  }

  // A place on a screen that is gone (the platform's is 800 by 600): on the
  // one there is, whole, title bar and all.
  void aWindowLeftOffTheScreensComesBackOnTheScreen() {
    {
      QSettings settings;
      settings.setValue("Window/x", 1900);
      settings.setValue("Window/y", 100);
      settings.setValue("Window/width", 1000);
      settings.setValue("Window/height", 500);
      settings.setValue("Window/maximized", 0);
    }
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({}));
    const QRect screen = app.MainFrame()->screen()->availableGeometry();
    QCOMPARE(app.MainFrame()->geometry().size(), QSize(screen.width() - 16, 500));
    QVERIFY(screen.contains(app.MainFrame()->geometry().marginsAdded(QMargins(8, 32, 8, 8))));
    app.ExitInstance();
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

  // The profile's working folder does not change what the command line's
  // file means: a relative one is named from where the program started,
  // byte for byte.
  void aCommandLinePathIsNamedFromTheStartFolder() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("started")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("profile")));
    const std::string name = "\x93\xfa\x8b\x4c.txt";  // 日記.txt in Shift_JIS: no UTF-8 name
    const std::string started = QFile::encodeName(dir.filePath(QStringLiteral("started"))).toStdString();
    const std::string profile = QFile::encodeName(dir.filePath(QStringLiteral("profile"))).toStdString();
    WriteBytes(started + "/" + name, "started");
    WriteBytes(profile + "/" + name, "profile");
    {
      QSettings settings;
      settings.setValue("Settings/CurrentDirectory", QFile::decodeName(QByteArray::fromStdString(profile)));
    }
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QFile::decodeName(QByteArray::fromStdString(started))));
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    const bool opened = app.InitInstance({name});
    const std::string current = QFile::encodeName(QDir::currentPath()).toStdString();
    QDir::setCurrent(before);
    QVERIFY(opened);
    QCOMPARE(current, profile);
    QCOMPARE(app.MainFrame()->View().GetText(), std::string("started"));
    QCOMPARE(app.Document()->GetPathName(), started + "/" + name);
    QCOMPARE(app.RecentFiles().Entries(), std::vector<std::string>{started + "/" + name});
    app.ExitInstance();
  }

  // "Papaya" a file where its folder should be: the status bar says the
  // settings will not be kept, instead of their going without a word.
  void aProfileThatCannotBeWrittenIsToldInTheStatusBar() {
    const QString folder = QFileInfo(QSettings().fileName()).absolutePath();
    QVERIFY(QDir(folder).removeRecursively());
    WriteFile(folder, "not a folder");
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    const bool started = app.InitInstance({});
    const QString note = app.MainFrame() != nullptr ? app.MainFrame()->StatusPanes().front()->text() : QString();
    app.ExitInstance();
    QFile::remove(folder);
    QVERIFY(started);
    QCOMPARE(note, Utf8("設定は保存されません（") + QSettings().fileName() + Utf8(" に書き込めません）。"));
    QVERIFY(messages.texts.empty());
  }

  // Reload of a pipe whose writer is there but writes nothing: the window
  // goes on (timers run, the wait shows in a dialog), and ｷｬﾝｾﾙ gives the
  // wait up with nothing changed.
  void aSlowPipeIsAwaitedInADialogThatCancels() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    WriteFile(path, "text");
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({QFile::encodeName(path).toStdString()}));
    const std::string shown = app.MainFrame()->View().GetText();
    QVERIFY(QFile::remove(path));
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    CSilentWriter writer(path);
    QVERIFY(writer.IsOpen());
    QString label;
    bool modal = false;
    bool busyMeanwhile = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
      busyMeanwhile = busyMeanwhile || app.MainFrame()->IsBusy();
      if (CPipeWaitDlg* wait = ShownPipeWait()) {
        label = wait->Label()->toolTip();
        modal = wait->isModal();
        wait->CancelButton()->click();
      }
    });
    watch.start(20);
    QElapsedTimer took;
    took.start();
    app.MainFrame()->Action(ui::ID_FILE_RELOAD)->trigger();
    watch.stop();
    QVERIFY2(took.elapsed() < 4000, "given up by ｷｬﾝｾﾙ, not by the writer's going");
    QVERIFY(busyMeanwhile);
    QCOMPARE(label, path + Utf8(" に書き込まれるのを待っています。"));
    QVERIFY(modal);
    QVERIFY(ShownPipeWait() == nullptr);
    QVERIFY(!app.MainFrame()->IsBusy());
    QCOMPARE(app.MainFrame()->View().GetText(), shown);
    QCOMPARE(app.MainFrame()->windowTitle(), Utf8("doc.txt - Quipster"));
    QVERIFY(messages.texts.empty());
    app.ExitInstance();
  }

  // As a signal asks it: whatever the window waits on ends, and then the
  // window closes, as Exit closes it.
  void quitEndsDialogsAndWaitsThenClosesTheWindow() {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    CSilentWriter writer(pipe);
    const struct {
      const char* what;
      std::function<void(CQuipsterApp&)> wait;
    } cases[] = {
        {"the about box", [](CQuipsterApp& app) { app.OnAppAbout(); }},
        // Before the wait shows its dialog.
        {"a pipe's text", [&](CQuipsterApp& app) { app.Manager()->FileOpen(QFile::encodeName(pipe).toStdString()); }},
    };
    for (const auto& c : cases) {
      CRecordedMessages messages;
      CQuipsterApp app(&messages);
      QVERIFY(app.InitInstance({}));
      QObject timers;  // which end with the case
      QTimer::singleShot(CPipeWaiting::kShowAfterMs / 2, &timers, [&app] { app.Quit(); });
      // Should the dialog stay, the test fails on the time, and goes on.
      QTimer::singleShot(4500, &timers, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
          if (widget->isVisible() && widget->isModal()) widget->close();
        }
      });
      QElapsedTimer took;
      took.start();
      c.wait(app);
      QVERIFY2(took.elapsed() < 4000, c.what);
      QTRY_VERIFY2(!app.MainFrame()->isVisible(), c.what);
      QVERIFY2(messages.texts.empty(), c.what);
      app.ExitInstance();
    }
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
  // At a path that need not be text.
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static void WriteFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
};

int main(int argc, char** argv) { return RunWithOwnProfile<StartUpTest>(argc, argv); }

#include "startup_test.moc"
