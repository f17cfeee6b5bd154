// The Open and Save As dialogs as a person finds them: where they start and
// what they propose; and that no dialog leaves anything of the toolkit's
// beside the program's profile.

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "document/qt/settings_dlg.h"
#include "document/quipster_doc.h"
#include "shell/commands.h"
#include "shell/main_frame.h"
#include "shell/quipster_app.h"
#include "shell/quipster_view.h"
#include "testing/fakes.h"
#include "testing/own_profile_main.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }
std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Runs `open`, which shows a modal dialog; `handle` gets that dialog once it
// is up and must close it.
void WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& handle) {
  QTimer::singleShot(0, [handle] {
    if (QWidget* dialog = QApplication::activeModalWidget()) handle(dialog);
  });
  open();
}

// Where a file dialog stands and what its name field holds; then it is
// cancelled, or accepted with `choose`.
struct CSeen {
  QString folder;
  QString name;
  QString title;
};
std::function<void(QWidget*)> Look(CSeen& seen, const QString& choose = QString()) {
  return [&seen, choose](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (dialog == nullptr) {
      widget->close();
      return;
    }
    seen = {dialog->directory().absolutePath(), dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
            dialog->windowTitle()};
    if (choose.isEmpty()) {
      dialog->reject();
      return;
    }
    dialog->selectFile(choose);
    QMetaObject::invokeMethod(dialog, "accept");  // as its Open button does
  };
}

// The files below `folder`, relative to it.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

}  // namespace

class FileDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(m_work.isValid());
    for (const char* folder : {"a", "b"}) QDir(m_work.filePath(QString::fromLatin1(folder))).removeRecursively();
    QDir(m_work.path()).mkpath(QStringLiteral("a"));
    QDir(m_work.path()).mkpath(QStringLiteral("b"));
    for (const char* name : {"a/diary.txt", "b/other.txt"}) {
      QFile file(m_work.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("text\r\n");
    }
    QVERIFY(QDir::setCurrent(m_work.path()));
    QSettings().clear();
  }

  void openAndSaveAsStartInTheDocumentsFolder() {
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    const QString diary = m_work.filePath(QStringLiteral("a/diary.txt"));
    QVERIFY(app.InitInstance({Bytes(diary)}));

    CSeen open;
    WithModal([&app] { app.OnFileOpen(); }, Look(open));
    QCOMPARE(open.title, Utf8("開く"));
    QCOMPARE(open.folder, m_work.filePath(QStringLiteral("a")));

    CSeen save;
    WithModal([&app] { app.OnFileSaveAs(); }, Look(save));
    QCOMPARE(save.title, Utf8("名前を付けて保存"));
    QCOMPARE(save.folder, m_work.filePath(QStringLiteral("a")));
    QCOMPARE(save.name, QStringLiteral("diary-quip.txt"));
    QVERIFY(messages.texts.empty());
    app.ExitInstance();
  }

  void withoutADocumentTheyStartInTheLastFolderUsed() {
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({}));

    // At first, in the working folder.
    CSeen first;
    WithModal([&app] { app.OnFileSaveAs(); }, Look(first));
    QCOMPARE(first.folder, m_work.path());
    QCOMPARE(first.name, Utf8("無題-quip.txt"));

    CSeen chosen;
    WithModal([&app] { app.OnFileOpen(); }, Look(chosen, m_work.filePath(QStringLiteral("b/other.txt"))));
    QCOMPARE(app.Document()->GetPathName(), Bytes(m_work.filePath(QStringLiteral("b/other.txt"))));

    app.Document()->SetPathName("");  // a document without a file, as after New
    CSeen open;
    WithModal([&app] { app.OnFileOpen(); }, Look(open));
    QCOMPARE(open.folder, m_work.filePath(QStringLiteral("b")));
    QVERIFY(messages.texts.empty());
    app.ExitInstance();
  }

  // Save As proposes a name beside the open file; one taken gets a number.
  void saveAsProposesANameBesideTheFile() {
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({Bytes(m_work.filePath(QStringLiteral("a/diary.txt")))}));
    for (const char* name : {"diary-quip.txt", "diary-quip-2.txt"}) {
      QFile taken(m_work.filePath(QStringLiteral("a/") + QString::fromLatin1(name)));
      QVERIFY(taken.open(QIODevice::WriteOnly));
    }
    CSeen save;
    WithModal([&app] { app.OnFileSaveAs(); }, Look(save));
    QCOMPARE(save.name, QStringLiteral("diary-quip-3.txt"));
    app.ExitInstance();
  }

  // Choosing a file that exists asks first, and plainly so for the open
  // file itself, also through a link: いいえ, the default, keeps the dialog
  // open and the file as it was; はい replaces it.
  void saveAsAsksBeforeItReplacesAFile_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("openFile");
    QTest::addColumn<bool>("yes");
    QTest::newRow("the open file, no") << QStringLiteral("a/diary.txt") << true << false;
    QTest::newRow("the open file, yes") << QStringLiteral("a/diary.txt") << true << true;
    QTest::newRow("the open file through a link") << QStringLiteral("a/link.txt") << true << false;
    QTest::newRow("another file, yes") << QStringLiteral("b/other.txt") << false << true;
  }
  void saveAsAsksBeforeItReplacesAFile() {
    QFETCH(QString, chosen);
    QFETCH(bool, openFile);
    QFETCH(bool, yes);
    QVERIFY(QFile::link(m_work.filePath(QStringLiteral("a/diary.txt")), m_work.filePath(QStringLiteral("a/link.txt"))));
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    const QString diary = m_work.filePath(QStringLiteral("a/diary.txt"));
    QVERIFY(app.InitInstance({Bytes(diary)}));
    const QString path = m_work.filePath(chosen);

    QString question;
    QString defaultAnswer;
    bool dialogStayed = false;
    WithModal([&app] { app.OnFileSaveAs(); },
              [&](QWidget* widget) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                QVERIFY(dialog != nullptr);
                QTimer::singleShot(0, [&] {
                  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                  if (box == nullptr) return;
                  question = box->text();
                  defaultAnswer = box->defaultButton()->text();
                  for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == Utf8(yes ? "はい(&Y)" : "いいえ(&N)")) button->click();
                  }
                });
                dialog->selectFile(path);
                QMetaObject::invokeMethod(dialog, "accept");
                dialogStayed = dialog->isVisible();
                if (dialogStayed) dialog->reject();
              });
    const QString expected = openFile ? path + Utf8(" は、いま開いている元のファイルです。\n"
                                                    "置き換えると元の文章は失われ、書き換えた文章だけが残ります。\n"
                                                    "元のファイルを置き換えますか？")
                                      : path + Utf8(" は既に存在します。\n置き換えますか？");
    QCOMPARE(question, expected);
    QCOMPARE(defaultAnswer, Utf8("いいえ(&N)"));
    QCOMPARE(dialogStayed, !yes);
    QFile file(QFileInfo(path).canonicalFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray rewritten = QByteArray::fromStdString(app.MainFrame()->View().GetText());
    QCOMPARE(file.readAll(), yes ? rewritten : QByteArray("text\r\n"));
    QCOMPARE(app.Document()->GetPathName(), yes ? Bytes(path) : Bytes(diary));
    QVERIFY(messages.texts.empty());
    app.ExitInstance();
  }

  // The toolkit keeps the history of its file dialogs in QtProject.conf
  // beside the profile; the program keeps nothing there but its own, and
  // unregistering leaves nothing behind.
  void nothingButTheProfileIsWritten() {
    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    QDir(config).removeRecursively();
    {
      CRecordedMessages messages;
      CQuipsterApp app(&messages);
      QVERIFY(app.InitInstance({Bytes(m_work.filePath(QStringLiteral("a/diary.txt")))}));
      CSeen seen;
      WithModal([&app] { app.OnFileOpen(); }, Look(seen, m_work.filePath(QStringLiteral("b/other.txt"))));
      WithModal([&app] { app.OnFileSaveAs(); }, Look(seen));
      // The settings dialog's load button (the built-in mode: in the working
      // folder), and the font dialog.
      seen = {};
      WithModal([&app] { app.MainFrame()->Action(ui::ID_SETTINGS_DETAIL)->trigger(); },
                [&seen](QWidget* settings) {
                  QTimer::singleShot(0, [&seen] { Look(seen)(QApplication::activeModalWidget()); });
                  qobject_cast<QPushButton*>(qobject_cast<CSettingsDlg*>(settings)->Item(CSettingsDlg::IDC_LOAD))
                      ->click();
                  settings->close();
                });
      QCOMPARE(seen.folder, m_work.path());
      WithModal([&app] { app.MainFrame()->View().OnFont(); }, [](QWidget* font) { font->close(); });
      QVERIFY(messages.texts.empty());
      app.ExitInstance();
    }
    QCOMPARE(FilesBelow(config), QStringList{QStringLiteral("Papaya/Quipster.conf")});

    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(!app.InitInstance({"-Unregister"}));
    app.ExitInstance();
    QCOMPARE(FilesBelow(config), QStringList());
  }

 private:
  QTemporaryDir m_work;
};

int main(int argc, char** argv) { return RunWithOwnProfile<FileDialogsTest>(argc, argv); }

#include "file_dialogs_test.moc"
