// The rolls in the viewer: going back and forth between them, the command
// line that gives the text shown again, the mode file watched, and the
// changes of the pass marked on the text.

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPalette>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "document/quipster_doc.h"
#include "document/roll_command.h"
#include "shell/change_marks.h"
#include "shell/commands.h"
#include "shell/main_frame.h"
#include "shell/mode_file_watcher.h"
#include "shell/quipster_app.h"
#include "shell/quipster_view.h"
#include "testing/accessible_text.h"
#include "testing/cp932.h"
#include "testing/fakes.h"
#include "testing/own_profile_main.h"

namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Truncating and rewriting keeps the same file on disk, which a watch sees as a change in place,
// unlike the rename used later. QVERIFY returns from this function only: the test is marked
// failed, but its calling function runs on.
void WriteFile(const QString& path, const std::string& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// What the command line `command` (as the clipboard has it) writes, run by
// a shell with the filter built here in place of "quip".
std::string Run(const QString& command) {
  // The command line carries file paths, so it is turned into bytes by the file-name encoding, as
  // the shell needs them.
  const std::string line = Bytes(command);
  if (!line.starts_with("quip ")) return "(not quip: " + line + ")";
  // substr(4) drops "quip" but keeps the space after it, so "quip -a b" becomes the quoted program
  // path followed by " -a b 2>&1". Error output is merged in, so a complaint shows up in the
  // compared text.
  const std::string withBuilt = ShellQuoted(QUIPSTER_QUIP_PATH) + line.substr(4) + " 2>&1";
  FILE* pipe = ::popen(withBuilt.c_str(), "r");
  if (pipe == nullptr) return "(no shell)";
  std::string output;
  char buffer[4096];
  // Appending by count rather than as a C string keeps the output byte for byte, whatever its
  // encoding.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  // A nonzero exit status wraps the output in "(failed: ...)", so a failing command shows as a
  // mismatch that carries its own output.
  return ::pclose(pipe) == 0 ? output : "(failed: " + output + ")";
}

// WCAG's contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b) {
  // Each channel is made linear first, then the three are weighted; the weights add up to 1, so
  // white has luminance 1 and black 0.
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21. The larger value
  // goes on top, so the order of the arguments does not matter and the result is at least 1.
  const double la = luminance(a) + 0.05;
  const double lb = luminance(b) + 0.05;
  return la > lb ? la / lb : lb / la;
}

// A mode whose rules do the same wherever they stand, at level 4: a
// replacement (line 2), an insertion (line 3) and a deletion (line 4).
const char* const kMode = "n 試し\nr です。 でした。\nb 。 （笑）\nd ね \n";
// "晴れでした。雨（笑）。ここ": replaced 2..6, inserted 7..10, deleted at 12.
const char* const kText = "晴れです。雨。こねこ";

// A viewer to be started on a file of `text` with a mode file of `mode`,
// each in a folder of its own; ended with the run.
class CViewerOn {
 public:
  // The profile and both files are written here, after the app object is built but before Start()
  // calls InitInstance, so the run begins with this mode file.
  CViewerOn(const std::string& mode, const std::string& text)
      : modeFile(m_dir.filePath(QStringLiteral("m.mode"))), m_diary(m_dir.filePath(QStringLiteral("diary.txt"))) {
    WriteFile(modeFile, mode);
    QSettings().setValue("Settings/modeFilePath", modeFile);
    WriteFile(m_diary, text);
  }
  // Runs before the members are destroyed, so the app ends while its folder and message recorder
  // still exist. It also covers a test that a failed check left early.
  ~CViewerOn() { app.ExitInstance(); }
  bool Start() { return app.InitInstance({Bytes(m_diary)}); }

 private:
  // Declared first because modeFile and m_diary are built from its path; members are initialised
  // in the order of declaration. For the same reason the folder is removed last.
  QTemporaryDir m_dir;

 public:
  const QString modeFile;
  // Stands before app, which is given its address, and so outlives it.
  CRecordedMessages messages;
  CQuipsterApp app{&messages};

 private:
  const QString m_diary;
};

}  // namespace

// Qt Test runs each private slot as a test, apart from init, which it calls before every one of
// them. The tests share one profile through QSettings, and init empties it, so none depends on
// what another stored.
class RollsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QSettings settings;
    settings.clear();
    // The rules of kMode are written for level 4; the expected texts and offsets in these tests
    // count on it.
    settings.setValue("Settings/frequency", 4);
    settings.sync();
  }

  void theRollsAreShownBackAndForthAndTheOldestGo() {
    QTemporaryDir dir;
    const QString diary = dir.filePath(QStringLiteral("diary.txt"));
    WriteFile(diary, testing_cp932::Sjis("晴れです。"));
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({Bytes(diary)}));
    CMainFrame& frame = *app.MainFrame();
    QAction* const previous = frame.Action(ui::ID_VIEW_ROLL_PREVIOUS);
    QAction* const next = frame.Action(ui::ID_VIEW_ROLL_NEXT);
    const auto pane = [&] { return frame.RollPane()->text(); };
    // Reads the roll current at the moment of the call, so each later comparison with the pane
    // also checks that the seed shown belongs to the roll shown.
    const auto seed = [&] { return QString::number(app.Document()->GetRolls().Current().seed); };
    QCOMPARE(pane(), QStringLiteral("1/1　種 ") + seed());
    QVERIFY(!previous->isEnabled() && !next->isEnabled());

    WriteFile(diary, testing_cp932::Sjis("雨です。"));  // read again by each roll
    frame.Action(ui::ID_FILE_RELOAD)->trigger();
    QCOMPARE(pane(), QStringLiteral("2/2　種 ") + seed());
    QVERIFY(previous->isEnabled() && !next->isEnabled());
    previous->trigger();
    // The file on disk already holds the text about rain, so getting the first text back shows
    // that going back does not read the file again.
    QCOMPARE(frame.View().GetText(), testing_cp932::Sjis("晴れではありません。"));
    QCOMPARE(pane(), QStringLiteral("1/2　種 ") + seed());
    QVERIFY(!previous->isEnabled() && next->isEnabled());
    next->trigger();
    QCOMPARE(frame.View().GetText(), testing_cp932::Sjis("雨ではありません。"));

    // Twenty more on top of the two would make 22, but the pane stops at 20/20: the oldest two
    // have been dropped.
    for (int roll = 0; roll < 20; ++roll) frame.Action(ui::ID_FILE_RELOAD)->trigger();
    QCOMPARE(pane(), QStringLiteral("20/20　種 ") + seed());
    QVERIFY(messages.texts.empty());
    app.ExitInstance();
  }

  void theCopiedCommandLineGivesTheTextShown() {
    QTemporaryDir dir;
    // The space, the quotes and the Japanese characters in the name make the command line depend
    // on correct shell quoting.
    const QString mode = dir.filePath(QStringLiteral("関西 'の'.mode"));
    WriteFile(mode, kMode);
    const struct {
      const char* what;
      std::string text;
      bool modeFile;
      bool strips;
    } cases[] = {
        {"built-in mode, CP932", testing_cp932::Sjis("<b>晴れです。</b> /* 雨 */ 晴れます。"), false, false},
        {"mode file, UTF-8, strips", std::string("<b>") + kText + "</b> // x", true, true},
    };
    for (const auto& c : cases) {
      QSettings settings;
      // All three settings are written for each case, because init runs once for the whole test
      // and the second case would otherwise inherit the values of the first.
      settings.setValue("Settings/modeFilePath", c.modeFile ? mode : QStringLiteral("????"));
      settings.setValue("Settings/HTMLCut", c.strips ? 1 : 0);
      settings.setValue("Settings/CPPCut", c.strips ? 1 : 0);
      settings.sync();
      const QString diary = dir.filePath(QStringLiteral("日記 %1.txt").arg(c.what));
      WriteFile(diary, c.text);
      CRecordedMessages messages;
      CQuipsterApp app(&messages);
      QVERIFY(app.InitInstance({Bytes(diary)}));
      CMainFrame& frame = *app.MainFrame();
      QAction* const copy = frame.Action(ui::ID_EDIT_COPY_COMMAND);
      QVERIFY(copy->isEnabled());
      copy->trigger();
      const QString command = QGuiApplication::clipboard()->text();
      // The rolled text must differ from the file, or a command that merely copied its input would
      // pass the next check.
      QVERIFY2(frame.View().GetText() != c.text, c.what);
      QCOMPARE(Run(command), frame.View().GetText());
      QVERIFY(frame.statusBar()->currentMessage().contains(command));
      app.ExitInstance();
    }
  }

  void theModeFileSavedRerollsWithTheSameSeedAndABadLineIsNamed() {
    CViewerOn viewer("r です。 でした。\n", "晴れです。");
    QVERIFY(viewer.Start());
    const QString& mode = viewer.modeFile;
    CMainFrame& frame = *viewer.app.MainFrame();
    CQuipsterDoc& document = *viewer.app.Document();
    QCOMPARE(frame.View().GetText(), std::string("晴れでした。"));
    const std::uint32_t seed = document.GetRolls().Current().seed;

    // Written in place, twice in a burst: one roll more.
    WriteFile(mode, "r です。 だった。\n");
    // The pause has to stay within the watcher's settling time for both writes to count as one
    // burst; otherwise the count checked below would be 3, not 2.
    QTest::qWait(50);
    WriteFile(mode, "r です。 だよ。\n");
    QTRY_COMPARE_WITH_TIMEOUT(frame.View().GetText(), std::string("晴れだよ。"), 5000);
    // The awaited text may appear before a surplus roll does, so the count is read only after
    // another two settling times have passed.
    QTest::qWait(2 * CModeFileWatcher::kSettleMs);
    QCOMPARE(document.GetRolls().Count(), std::size_t{2});
    QCOMPARE(document.GetRolls().Current().seed, seed);

    // A new file renamed over it, as editors save.
    const QString saved = mode + QStringLiteral("~new");
    WriteFile(saved, "r です。 やで。\n");
    // The rename puts a different file under the same path; a watch tied to the old file alone
    // would miss this and the write that follows.
    std::filesystem::rename(Bytes(saved), Bytes(mode));
    QTRY_COMPARE_WITH_TIMEOUT(frame.View().GetText(), std::string("晴れやで。"), 5000);

    // And once more in place, the watch going on with the new file.
    WriteFile(mode, "r です。 じゃ。\n");
    QTRY_COMPARE_WITH_TIMEOUT(frame.View().GetText(), std::string("晴れじゃ。"), 5000);

    // A bad line: named in the status bar; the mode and the text stay.
    WriteFile(mode, "r です。 じゃ。\n?\n");
    QTRY_VERIFY_WITH_TIMEOUT(frame.StatusPanes().front()->text().contains(Utf8("第2行で読み込みエラーが起きました。")),
                             5000);
    QCOMPARE(frame.View().GetText(), std::string("晴れじゃ。"));
    frame.Action(ui::ID_FILE_RELOAD)->trigger();
    QCOMPARE(frame.View().GetText(), std::string("晴れじゃ。"));
    // The bad line was reported in the status bar alone, with no message raised.
    QVERIFY(viewer.messages.texts.empty());
  }

  void theChangesAreMarkedCountedAndVisitedWithF8() {
    CViewerOn viewer(kMode, kText);
    QVERIFY(viewer.Start());
    const QString& mode = viewer.modeFile;
    CMainFrame& frame = *viewer.app.MainFrame();
    CQuipsterView& view = frame.View();
    QCOMPARE(view.DisplayedText(), Utf8("晴れでした。雨（笑）。ここ"));
    QCOMPARE(frame.ChangesPane()->text(), Utf8("書き換え 3 か所"));
    QVERIFY(!view.ShowsChanges());
    QAccessibleTextInterface* const text = TextOf(view);
    QVERIFY(text != nullptr);
    int start = -1;
    int end = -1;
    QCOMPARE(text->attributes(8, &start, &end), QString());  // not marked yet

    frame.Action(ui::ID_VIEW_CHANGES)->trigger();
    QVERIFY(view.ShowsChanges());
    // Without a selection the cursor position stands for both ends. A deletion leaves no text to
    // select, so it comes out as an empty range such as {12, 12}.
    const auto selection = [&] {
      int from = -1;
      int to = -1;
      text->selection(0, &from, &to);
      return std::pair{text->selectionCount() == 0 ? text->cursorPosition() : from,
                       text->selectionCount() == 0 ? text->cursorPosition() : to};
    };
    QAction* const nextChange = frame.Action(ui::ID_VIEW_NEXT_CHANGE);
    QAction* const previousChange = frame.Action(ui::ID_VIEW_PREVIOUS_CHANGE);
    const std::pair<int, int> forward[] = {{2, 6}, {7, 10}, {12, 12}};
    for (const auto& expected : forward) {
      nextChange->trigger();
      QCOMPARE(selection(), expected);
      QCOMPARE(frame.statusBar()->currentMessage(), QString());
    }
    nextChange->trigger();
    QCOMPARE(selection(), (std::pair{2, 6}));
    QCOMPARE(frame.statusBar()->currentMessage(), Utf8("最後の書き換え箇所まで来たので最初に戻りました"));
    previousChange->trigger();
    QCOMPARE(selection(), (std::pair{12, 12}));
    QCOMPARE(frame.statusBar()->currentMessage(), Utf8("最初の書き換え箇所まで来たので最後に戻りました"));
    previousChange->trigger();
    QCOMPARE(selection(), (std::pair{7, 10}));

    const QString file = QFile::decodeName(QFile::encodeName(mode));
    QCOMPARE(view.ChangeTipAt(3), Utf8("「です。」を「でした。」に置き換え\n") + file + Utf8(" の第2行"));
    QCOMPARE(view.ChangeTipAt(9), Utf8("「。」の前に「（笑）」を挿入\n") + file + Utf8(" の第3行"));
    QCOMPARE(view.ChangeTipAt(12), Utf8("「ね」を削除\n") + file + Utf8(" の第4行"));
    // Ranges exclude their end: 6 is the first character after the replaced text and has no tip.
    QCOMPARE(view.ChangeTipAt(6), QString());
    // Hovering the replaced text shows its tip; the text beside it none.
    auto* const area = view.findChild<QAbstractScrollArea*>();
    QVERIFY(area != nullptr);
    // Sends the tooltip event straight to the viewport, with no real pointer or hover delay.
    // characterRect gives screen coordinates, so the point is mapped back for the local position.
    const auto hover = [&](int offset) {
      const QPoint global = text->characterRect(offset).center();
      QHelpEvent help(QEvent::ToolTip, area->viewport()->mapFromGlobal(global), global);
      QCoreApplication::sendEvent(area->viewport(), &help);
    };
    hover(1);
    QVERIFY(!QToolTip::isVisible());
    hover(5);  // the last character of the replaced text
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), view.ChangeTipAt(3));
    hover(6);
    // Qt hides a tooltip after a short delay, so this check has to wait, unlike the one before any
    // tip was shown.
    QTRY_VERIFY(!QToolTip::isVisible());

    QVERIFY(text->attributes(8, &start, &end).contains(QStringLiteral("quipster-change:inserted;")));
    QCOMPARE((std::pair{start, end}), (std::pair{7, 10}));
    QVERIFY(text->attributes(2, &start, &end).contains(QStringLiteral("quipster-change:replaced;")));
    QCOMPARE((std::pair{start, end}), (std::pair{2, 6}));
    QCOMPARE(text->attributes(6, &start, &end), QString());
    // Unmarked text is reported as a run too, bounded by its neighbours: here the single character
    // between the replacement and the insertion.
    QCOMPARE((std::pair{start, end}), (std::pair{6, 7}));
    QVERIFY(viewer.messages.texts.empty());
  }

  void theChangesItemIsKeptInTheProfile() {
    // The order matters: the first pass starts from the emptied profile, where the item is off,
    // and turns it on; the second starts from that stored state and turns it off.
    for (const bool on : {true, false}) {
      {
        CRecordedMessages messages;
        CQuipsterApp app(&messages);
        QVERIFY(app.InitInstance({}));
        QCOMPARE(app.MainFrame()->Action(ui::ID_VIEW_CHANGES)->isChecked(), !on);
        app.MainFrame()->Action(ui::ID_VIEW_CHANGES)->trigger();
        app.ExitInstance();
      }
      QSettings settings;
      QCOMPARE(settings.value("Settings/ShowChanges").toInt(), on ? 1 : 0);
      CRecordedMessages messages;
      CQuipsterApp app(&messages);
      QVERIFY(app.InitInstance({}));
      QCOMPARE(app.MainFrame()->Action(ui::ID_VIEW_CHANGES)->isChecked(), on);
      QCOMPARE(app.MainFrame()->View().ShowsChanges(), on);
      app.ExitInstance();
    }
  }

  void theMarksStandOutFromLightAndDarkBackgroundsAndKeepTheTextReadable() {
    const struct {
      const char* what;
      QColor base;
      QColor text;
    } themes[] = {{"light", Qt::white, Qt::black}, {"dark", QColor(0x20, 0x20, 0x20), QColor(0xE0, 0xE0, 0xE0)}};
    for (const auto& theme : themes) {
      QPalette palette;
      palette.setColor(QPalette::Base, theme.base);
      palette.setColor(QPalette::Text, theme.text);
      const CChangeColours colours = ChangeColours(palette);
      for (const QColor& mark : {colours.replaced, colours.inserted}) {
        // A mark may be faint against the background but must keep the text on it readable, 4.5
        // being WCAG's minimum for normal text. On the light theme this confines the mark's
        // luminance to about 0.175 to 0.863.
        QVERIFY2(Contrast(mark, theme.base) > 1.15, theme.what);
        QVERIFY2(Contrast(mark, theme.text) >= 4.5, theme.what);
      }
      // Told apart by their hue, not their lightness.
      QVERIFY2(std::abs(colours.replaced.hue() - colours.inserted.hue()) >= 60, theme.what);
      // 3 is WCAG's minimum for graphical parts, as opposed to text.
      QVERIFY2(Contrast(colours.point, theme.base) >= 3, theme.what);
    }
  }
};

// The tests clear and rewrite QSettings, so they must run on a profile of their own, not the
// user's.
int main(int argc, char** argv) { return RunWithOwnProfile<RollsTest>(argc, argv); }

#include "rolls_test.moc"
