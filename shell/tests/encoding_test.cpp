// UTF-8 documents in the viewer: detected as they open, shown as UTF-8,
// rewritten with the mode written in UTF-8, saved as they stand, and read
// again in the encoding chosen in the 文字コード menu.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "document/qt/cp932_display.h"
#include "document/quipster_doc.h"
#include "document/single_doc_manager.h"
#include "engine/mode_file.h"
#include "shell/commands.h"
#include "shell/main_frame.h"
#include "shell/quipster_app.h"
#include "shell/quipster_view.h"
#include "testing/cp932.h"
#include "testing/fakes.h"

namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

std::string ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(cannot read)";
  return file.readAll().toStdString();
}

void WriteFile(const QString& path, const std::string& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

QString EncodingPane(const CMainFrame& frame) { return frame.StatusPanes()[1]->text(); }

// The settings dialog, confirmed as it stands.
class CConfirmingDialog final : public CSettingsDialogRunner {
 public:
  bool RunSettingsDialog(CMode&, CSettingsValues&) override { return true; }
};

// Loads the mode file at `path` in the dialog, then OK.
class CLoadingDialog final : public CSettingsDialogRunner {
 public:
  explicit CLoadingDialog(std::string path) : m_path(std::move(path)) {}
  bool RunSettingsDialog(CMode& mode, CSettingsValues&) override {
    return mode.LoadFile(m_path).ok();
  }

 private:
  std::string m_path;
};

QString MessagePane(const CMainFrame& frame) { return frame.StatusPanes().front()->text(); }

}  // namespace

class EncodingTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QSettings settings;
    settings.clear();
    // Every position offered: the built-in rules fire wherever they stand.
    settings.setValue("Settings/frequency", 4);
    settings.sync();
  }

  void aUtf8FileShowsAsUtf8AndIsSavedAsUtf8() {
    QTemporaryDir dir;
    const QString diary = dir.filePath(QStringLiteral("diary.txt"));
    // A byte-order mark, kept in the bytes but not shown.
    const std::string original = "\xEF\xBB\xBF" "晴れです。\r\n明日も晴れです。\r\n";
    WriteFile(diary, original);
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({QFile::encodeName(diary).toStdString()}));
    CMainFrame& frame = *app.MainFrame();
    const std::string shown = "\xEF\xBB\xBF" "晴れではありません。\r\n明日も晴れではありません。\r\n";
    QCOMPARE(frame.View().GetText(), shown);
    QCOMPARE(frame.View().DisplayedText(), Utf8("晴れではありません。\r\n明日も晴れではありません。\r\n"));
    QCOMPARE(EncodingPane(frame), QStringLiteral("UTF-8"));
    QVERIFY(messages.texts.empty());

    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    QVERIFY(app.Manager()->FileSaveAs(QFile::encodeName(saved).toStdString()));
    QCOMPARE(ReadFile(saved), shown);
    app.ExitInstance();
  }

  void theEncodingMenuReadsTheFileAgainInTheChosenEncoding() {
    QTemporaryDir dir;
    const QString diary = dir.filePath(QStringLiteral("diary.txt"));
    const std::string original = "晴れです。";
    WriteFile(diary, original);
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({QFile::encodeName(diary).toStdString()}));
    CMainFrame& frame = *app.MainFrame();
    QCOMPARE(frame.View().GetText(), std::string("晴れではありません。"));

    // Taken for Shift_JIS, the bytes are read again and meet no rule.
    frame.Action(ui::ID_VIEW_ENCODING_CP932)->trigger();
    QCOMPARE(frame.View().GetText(), original);
    QCOMPARE(frame.View().DisplayedText(), DecodeCp932(original));
    QCOMPARE(EncodingPane(frame), QStringLiteral("Shift_JIS"));
    QVERIFY(frame.Action(ui::ID_VIEW_ENCODING_CP932)->isChecked());

    // The choice holds for the next file too.
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    WriteFile(other, "です。");
    QVERIFY(app.Manager()->FileOpen(QFile::encodeName(other).toStdString()));
    QCOMPARE(EncodingPane(frame), QStringLiteral("Shift_JIS"));
    QCOMPARE(frame.View().GetText(), std::string("です。"));

    frame.Action(ui::ID_VIEW_ENCODING_AUTO)->trigger();
    QCOMPARE(EncodingPane(frame), QStringLiteral("UTF-8"));
    QCOMPARE(frame.View().GetText(), std::string("ではありません。"));
    QVERIFY(messages.texts.empty());
    app.ExitInstance();
  }

  void rulesAUtf8DocumentCannotTakeAreLeftOutWithAMessage() {
    QTemporaryDir dir;
    const QString mode = dir.filePath(QStringLiteral("m.mode"));
    // A CP932 mode whose second rule has a lone lead byte.
    WriteFile(mode, testing_cp932::Sjis("r です。 やで。\n") + "r \x81  x\n");
    const QString diary = dir.filePath(QStringLiteral("diary.txt"));
    WriteFile(diary, "晴れです。");
    {
      QSettings settings;
      settings.setValue("Settings/modeFilePath", mode);
    }
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({QFile::encodeName(diary).toStdString()}));
    QCOMPARE(app.MainFrame()->View().GetText(), std::string("晴れやで。"));
    // At start-up in the status bar only, for as long as such a text shows.
    const QString leftOut = mode + Utf8(" の第2行の規則は UTF-8 の文字にできないため使いません。");
    QVERIFY(messages.texts.empty());
    QCOMPARE(MessagePane(*app.MainFrame()), leftOut);
    QCOMPARE(app.MainFrame()->StatusPanes().front()->toolTip(), leftOut);
    app.Document()->OnReload();
    CConfirmingDialog confirm;
    app.Document()->OnSettings(confirm);
    QVERIFY(messages.texts.empty());
    QCOMPARE(MessagePane(*app.MainFrame()), leftOut);

    // A mode loaded in the settings dialog says so in a message as well,
    // once for the mode and the encoding; a text it rewrites whole clears the
    // note.
    const QString other = dir.filePath(QStringLiteral("other.mode"));
    WriteFile(other, testing_cp932::Sjis("r です。 どす。\n") + "r \x81  x\n");
    CLoadingDialog load(QFile::encodeName(other).toStdString());
    app.Document()->OnSettings(load);
    QCOMPARE(app.MainFrame()->View().GetText(), std::string("晴れどす。"));
    const std::string otherLeftOut = QFile::encodeName(other).toStdString() + " の第2行の規則は UTF-8 の文字にできないため使いません。";
    QCOMPARE(messages.texts, std::vector<std::string>{otherLeftOut});
    app.Document()->OnReload();
    QCOMPARE(messages.texts.size(), std::size_t{1});
    app.Document()->ChooseEncoding(CTextEncoding::kCp932);
    QCOMPARE(MessagePane(*app.MainFrame()), Utf8("ﾚﾃﾞｨ"));
    app.ExitInstance();
  }
};

int main(int argc, char** argv) {
  // A profile of the tests' own, never the user's.
  QTemporaryDir profile;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(profile.path()));
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Papaya"));
  QApplication::setApplicationName(QStringLiteral("Quipster"));
  EncodingTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "encoding_test.moc"
