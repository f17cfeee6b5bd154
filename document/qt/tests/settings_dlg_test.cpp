// The settings dialog on the offscreen platform: its layout and tabbing,
// its exchange in both directions, and its two mode buttons.

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "document/qt/dialog_units.h"
#include "document/qt/settings_dlg.h"
#include "document/quipster_doc.h"
#include "testing/address_space_limit.h"
#include "testing/cp932.h"
#include "testing/fakes.h"
#include "testing/temp_dir.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Every control but the group boxes.
constexpr int kControls[] = {1002, 1003, 1004, 1005, 1006, CSettingsDlg::IDC_HTML, CSettingsDlg::IDC_CPP,
                             CSettingsDlg::IDC_LOAD, CSettingsDlg::IDC_BUILT_IN, CSettingsDlg::IDOK,
                             CSettingsDlg::IDCANCEL, CSettingsDlg::IDC_MODE_PATH};

// Works for radio buttons and check boxes alike, as both are QAbstractButtons. The id must name
// one of these: the cast gives null for a label or a group box, and its result is used at once.
bool Checked(const CSettingsDlg& dialog, int id) { return qobject_cast<QAbstractButton*>(dialog.Item(id))->isChecked(); }

// Where the style draws a group box's frame and caption, in the dialog's
// coordinates.
std::pair<QRect, QRect> FrameAndCaption(const QGroupBox& box) {
  // The option is filled in by hand because QGroupBox keeps its own initStyleOption protected.
  // Title, alignment and the two subcontrols all bear on where the style puts the caption, so they
  // must match what the box paints with, or the rectangles measured are not the ones drawn.
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = box.title();
  option.lineWidth = 1;
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  option.textAlignment = box.alignment();
  const QRect frame = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, &box);
  const QRect caption = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
  // The style answers in the box's own coordinates. Adding the box's position gives those of its
  // parent, the ones the controls' geometry() is in, so that the two can be compared directly.
  return {frame.translated(box.pos()), caption.translated(box.pos())};
}

}  // namespace

// QTest runs the private slots as the tests, and a slot ending in _data supplies the rows for the
// slot it is named after. The dialog is driven in two ways: directly, by calling DoDataExchange
// and sometimes show, or inside a modal run, by a timer set before the blocking call and fired by
// the dialog's own event loop. Dialogs, modes and recorded messages are local to a test, so no
// test depends on another having run.
class SettingsDlgTest : public QObject {
  Q_OBJECT

 private slots:
  // No mode is set and no exchange is run, so the constructor alone must have made the captions
  // and the layout. The expected rectangles go through the same dialog units and font as the
  // dialog, which keeps the test free of pixel sizes that change with the font.
  void theControlsStandAsTheTemplateHasThem() {
    CRecordedMessages messages;
    CSettingsDlg dialog(nullptr, messages);
    QCOMPARE(dialog.windowTitle(), Utf8("詳細設定"));
    const CDialogUnits units(CDialogUnits::DialogFont());
    QCOMPARE(dialog.size(), units.Size(250, 111));
    const struct {
      int id;
      const char* caption;
      QRect rect;
    } controls[] = {
        {CSettingsDlg::IDOK, "OK", units.Rect(193, 7, 50, 14)},
        {CSettingsDlg::IDCANCEL, "ｷｬﾝｾﾙ", units.Rect(193, 24, 50, 14)},
        {CSettingsDlg::IDC_LOAD, "ﾌｧｲﾙﾛｰﾄﾞ...", units.Rect(92, 56, 60, 15)},
        {CSettingsDlg::IDC_BUILT_IN, "組み込みモード", units.Rect(92, 73, 60, 15)},
        {1002, "ほとんどなし", units.Rect(17, 28, 60, 12)},
        {1003, "少なめ", units.Rect(17, 41, 60, 12)},
        {1004, "普通", units.Rect(17, 54, 60, 12)},
        {1005, "多め", units.Rect(17, 67, 60, 12)},
        {1006, "いつも", units.Rect(17, 80, 60, 12)},
        {CSettingsDlg::IDC_HTML, "HTML", units.Rect(175, 62, 53, 15)},
        {CSettingsDlg::IDC_CPP, "C++コメント", units.Rect(175, 78, 53, 15)},
    };
    for (const auto& control : controls) {
      QWidget* widget = dialog.Item(control.id);
      QVERIFY(widget != nullptr);
      QCOMPARE(qobject_cast<QAbstractButton*>(widget)->text(), Utf8(control.caption));
      QCOMPARE(widget->geometry(), control.rect);
    }
    // The path label and the mode's box are no buttons, so they cannot stand in the table above,
    // whose loop casts to QAbstractButton to read the caption.
    QCOMPARE(dialog.Item(CSettingsDlg::IDC_MODE_PATH)->geometry(), units.Rect(17, 16, 138, 8));
    QCOMPARE(dialog.Item(CSettingsDlg::IDC_MODE_NAME)->geometry(), units.GroupRect(7, 7, 155, 92));
    QVERIFY(qobject_cast<QPushButton*>(dialog.Item(CSettingsDlg::IDOK))->isDefault());
  }

  // The frames' top edges stand clear above the controls they frame, their
  // captions touch none, and no control overlaps another.
  void theGroupFramesClearTheirControls() {
    CRecordedMessages messages;
    CMode mode;
    CSettingsDlg dialog(nullptr, messages);
    dialog.m_pMode = &mode;
    // The exchange puts the mode's name into the box's title and fills the path row, so the
    // caption is measured with real text in it.
    dialog.DoDataExchange(false);
    const QGroupBox* filter = nullptr;
    // The filter box has no identifier to pass to Item, so it is found by its title. A change of
    // that title must be made here too.
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
      if (box->title() == Utf8("フィルタ")) filter = box;
    }
    QVERIFY(filter != nullptr);
    const struct {
      const QGroupBox* box;
      std::vector<int> framed;
    } groups[] = {
        {qobject_cast<QGroupBox*>(dialog.Item(CSettingsDlg::IDC_MODE_NAME)),
         {1002, 1003, 1004, 1005, 1006, CSettingsDlg::IDC_LOAD, CSettingsDlg::IDC_BUILT_IN,
          CSettingsDlg::IDC_MODE_PATH}},
        {filter, {CSettingsDlg::IDC_HTML, CSettingsDlg::IDC_CPP}},
    };
    for (const auto& group : groups) {
      const auto [frame, caption] = FrameAndCaption(*group.box);
      for (const int id : group.framed) {
        const QRect control = dialog.Item(id)->geometry();
        // The frame is shrunk by one pixel on each side before the test, so a control lying on the
        // frame's line fails: a frame spanning x from 10 to 100 leaves 11 to 99 for the controls.
        QVERIFY2(frame.adjusted(1, 1, -1, -1).contains(control), qPrintable(QString::number(id)));
        QVERIFY2(!caption.intersects(control), qPrintable(QString::number(id)));
      }
    }
    // The group boxes are left out of kControls because they overlap what they frame by design.
    // The pairs are tried in both orders, and a control is not compared with itself.
    for (const int a : kControls) {
      for (const int b : kControls) {
        QVERIFY2(a == b || !dialog.Item(a)->geometry().intersects(dialog.Item(b)->geometry()),
                 qPrintable(QString::number(a) + " and " + QString::number(b)));
      }
    }
  }

  void theExchangeRunsBothWays() {
    // Level -1 checks no button and comes back as -1. Level 9 is past the last button, so it
    // checks none either and also comes back as -1, not as 9.
    const struct {
      int level;
      int levelBack;  // after OK without touching anything
    } levels[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {9, -1}};
    CRecordedMessages messages;
    CMode mode;
    for (const auto& level : levels) {
      for (const bool html : {false, true}) {
        CSettingsDlg dialog(nullptr, messages);
        dialog.m_pMode = &mode;
        dialog.m_nFrequency = level.level;
        dialog.m_bHtmlCut = html;
        // The two switches are given opposite values, so an exchange that mixed them up would
        // show.
        dialog.m_bCppCut = !html;
        dialog.DoDataExchange(false);
        for (int i = 0; i < 5; ++i) QCOMPARE(Checked(dialog, 1002 + i), i == level.level);
        QCOMPARE(Checked(dialog, CSettingsDlg::IDC_HTML), html);
        QCOMPARE(Checked(dialog, CSettingsDlg::IDC_CPP), !html);
        // A CMode just made holds the built-in mode, hence this name without any loading.
        QCOMPARE(dialog.ModeCaption(), Utf8("変わらぬ笑顔"));
        dialog.DoDataExchange(true);
        QCOMPARE(dialog.m_nFrequency, level.levelBack);
        QCOMPARE(dialog.m_bHtmlCut, html);
        QCOMPARE(dialog.m_bCppCut, !html);
      }
    }
    // A level that matched no button does not stop a later choice: button 1005 is 1002 + 3, so the
    // exchange out replaces the 9 with 3.
    CSettingsDlg dialog(nullptr, messages);
    dialog.m_pMode = &mode;
    dialog.m_nFrequency = 9;
    dialog.DoDataExchange(false);
    qobject_cast<QRadioButton*>(dialog.Item(1005))->setChecked(true);
    qobject_cast<QCheckBox*>(dialog.Item(CSettingsDlg::IDC_CPP))->setChecked(true);
    dialog.DoDataExchange(true);
    QCOMPARE(dialog.m_nFrequency, 3);
    QVERIFY(dialog.m_bCppCut);
  }

  void okTakesTheValuesOutAndCancelDoesNot() {
    CRecordedMessages messages;
    CMode mode;
    for (const bool ok : {true, false}) {
      CSettingsDlg dialog(nullptr, messages);
      dialog.m_pMode = &mode;
      dialog.m_nFrequency = 2;
      // exec blocks until the dialog closes, so the clicks are queued first and run in its event
      // loop. By then exec has put level 2 into the controls. Button 1006 then stands for level 4,
      // which OK brings into the member, while ｷｬﾝｾﾙ leaves the 2.
      QTimer::singleShot(0, &dialog, [&dialog, ok] {
        qobject_cast<QRadioButton*>(dialog.Item(1006))->setChecked(true);
        qobject_cast<QAbstractButton*>(dialog.Item(ok ? CSettingsDlg::IDOK : CSettingsDlg::IDCANCEL))->click();
      });
      QCOMPARE(dialog.exec(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
      QCOMPARE(dialog.m_nFrequency, ok ? 4 : 2);
    }
  }

  // The dialog opens on the levels and Tab goes round as the dialog reads,
  // Shift+Tab back; Enter is OK wherever the round ends.
  void tabbingFollowsTheLayout_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("stop");  // the level button that is the tab stop, 0 for 1002
    QTest::newRow("normal") << 2 << 2;
    QTest::newRow("none chosen") << -1 << 0;
  }

  void tabbingFollowsTheLayout() {
    QFETCH(int, level);
    QFETCH(int, stop);
    CRecordedMessages messages;
    CMode mode;
    CSettingsDlg dialog(nullptr, messages);
    dialog.m_pMode = &mode;
    dialog.m_nFrequency = level;
    // The first stop is repeated at the end to show that the round closes: eight entries, reached
    // with seven presses of Tab. Of the five level buttons just the tab stop appears.
    const QList<int> chain = {1002 + stop, CSettingsDlg::IDC_HTML, CSettingsDlg::IDC_CPP, CSettingsDlg::IDC_LOAD,
                              CSettingsDlg::IDC_BUILT_IN, CSettingsDlg::IDOK, CSettingsDlg::IDCANCEL, 1002 + stop};
    // Gives 0 when none of the controls has the focus. No control has that identifier, so a stray
    // focus shows up as a mismatch in the lists.
    const auto focused = [&dialog] {
      for (const int id : kControls) {
        if (QApplication::focusWidget() == dialog.Item(id)) return id;
      }
      return 0;
    };
    QList<int> forward;
    QList<int> backward;
    bool okIsDefault = false;
    QTimer::singleShot(0, &dialog, [&] {
      // Without an active window there may be no focus widget to send keys to. Rejecting ends
      // exec, so the test fails on its result instead of waiting in the dialog.
      if (!QTest::qWaitForWindowActive(&dialog)) return dialog.reject();
      // The first entry is taken before a key is pressed, so it records where the dialog puts the
      // focus on opening.
      for (int i = 0; i < chain.size(); ++i) {
        if (i > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward.append(focused());
      }
      // Going back starts on the level button where the way forward ended. The stops are put in at
      // the front, so a correct round reads in the same order as the forward one and is compared
      // with the same chain.
      for (int i = 0; i < chain.size(); ++i) {
        if (i > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        backward.prepend(focused());
      }
      okIsDefault = qobject_cast<QPushButton*>(dialog.Item(CSettingsDlg::IDOK))->isDefault();
      // The focus should be on a level button here, not on OK, so Enter has to reach the dialog's
      // default button for exec to return Accepted.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(forward, chain);
    QCOMPARE(backward, chain);
    QVERIFY(okIsDefault);
  }

  // The level buttons are one stop for Tab, at the checked button, and the
  // arrows choose as they move, round the group.
  void theLevelsAreOneTabStopAndTheArrowsChoose_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("landsOn");  // the button Tab lands on, 0 for 1002
    QTest::addColumn<int>("chosen");   // the level after the keys
    // With no keys, landing on the levels must not choose anything: in the "none chosen" row the
    // focus goes to the first button and the level stays -1. Arrows do choose: "up, left" goes
    // from 2 to 1 to 0, "down past the last" from 4 to 0, and "down from none" starts on the first
    // button and so checks the second, level 1.
    QTest::newRow("normal") << 2 << QList<int>{} << 2 << 2;
    QTest::newRow("always") << 4 << QList<int>{} << 4 << 4;
    QTest::newRow("none chosen") << -1 << QList<int>{} << 0 << -1;
    QTest::newRow("down") << 2 << QList<int>{Qt::Key_Down} << 2 << 3;
    QTest::newRow("right, right") << 2 << QList<int>{Qt::Key_Right, Qt::Key_Right} << 2 << 4;
    QTest::newRow("up, left") << 2 << QList<int>{Qt::Key_Up, Qt::Key_Left} << 2 << 0;
    QTest::newRow("down past the last") << 4 << QList<int>{Qt::Key_Down} << 4 << 0;
    QTest::newRow("up past the first") << 0 << QList<int>{Qt::Key_Up} << 0 << 4;
    QTest::newRow("down from none") << -1 << QList<int>{Qt::Key_Down} << 0 << 1;
  }

  void theLevelsAreOneTabStopAndTheArrowsChoose() {
    QFETCH(int, level);
    QFETCH(QList<int>, keys);
    QFETCH(int, landsOn);
    QFETCH(int, chosen);
    CRecordedMessages messages;
    CMode mode;
    CSettingsDlg dialog(nullptr, messages);
    dialog.m_pMode = &mode;
    dialog.m_nFrequency = level;
    // show does not run the exchange as exec does, so it is called here. It must come after the
    // members are set and before the focus moves, since the checked button decides the tab stop.
    dialog.DoDataExchange(false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    };
    // ｷｬﾝｾﾙ is the last stop, so one Tab from it goes round to the levels and shows which button
    // is their stop.
    dialog.Item(CSettingsDlg::IDCANCEL)->setFocus();
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.Item(1002 + landsOn));
    for (const int key : keys) press(key);
    // While no level is chosen, the focus stays where Tab landed; after an arrow it is on the
    // chosen button.
    const int focused = chosen < 0 ? landsOn : chosen;
    QCOMPARE(QApplication::focusWidget(), dialog.Item(1002 + focused));
    dialog.DoDataExchange(true);
    QCOMPARE(dialog.m_nFrequency, chosen);
    // On to the check boxes, and back to the chosen level.
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.Item(CSettingsDlg::IDC_HTML));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    // Compared with the chosen button, not with the one Tab first landed on: after "right, right"
    // the first landing was on 2, but Shift+Tab must return to 4. So the tab stop has to move
    // along with the choice.
    QCOMPARE(QApplication::focusWidget(), dialog.Item(1002 + focused));
  }

  // The path row shows the whole path while it fits, else its two ends
  // around "…"; the tooltip always has it whole.
  void thePathRowFitsThePathInAndTheTooltipHasItWhole() {
    const QString longFolder = "/home/" + QString(60, QChar(u'長')) + "/modes";
    const struct {
      std::string path;
      QString whole;
      bool elided;
    } cases[] = {
        {"/home/a/関西.mode", Utf8("/home/a/関西.mode"), false},
        {(longFolder + "/関西.mode").toStdString(), longFolder + "/関西.mode", true},
        {"relative.mode", Utf8("relative.mode"), false},
    };
    CRecordedMessages messages;
    for (const auto& c : cases) {
      CMode mode;
      mode.SetPath(c.path);
      CSettingsDlg dialog(nullptr, messages);
      dialog.m_pMode = &mode;
      dialog.DoDataExchange(false);
      const auto* row = qobject_cast<QLabel*>(dialog.Item(CSettingsDlg::IDC_MODE_PATH));
      QCOMPARE(row->toolTip(), c.whole);
      QVERIFY(row->fontMetrics().horizontalAdvance(row->text()) <= row->width());
      if (!c.elided) {
        QCOMPARE(row->text(), c.whole);
        continue;
      }
      // indexOf gives -1 when there is no ellipsis, so the check below rejects that case as well
      // as an ellipsis at either end of the text. What stands before the mark must begin the whole
      // path and what follows must end it, and the file name must survive uncut.
      const qsizetype mark = row->text().indexOf(QChar(0x2026));
      QVERIFY2(mark > 0 && mark < row->text().size() - 1, qPrintable(row->text()));
      QVERIFY(c.whole.startsWith(row->text().left(mark)));
      QVERIFY(c.whole.endsWith(row->text().mid(mark + 1)));
      QVERIFY(row->text().endsWith(Utf8("関西.mode")));
    }
    CMode builtIn;
    CSettingsDlg dialog(nullptr, messages);
    dialog.m_pMode = &builtIn;
    dialog.DoDataExchange(false);
    const auto* row = qobject_cast<QLabel*>(dialog.Item(CSettingsDlg::IDC_MODE_PATH));
    QCOMPARE(row->text(), Utf8("（組み込み）"));
    QCOMPARE(row->toolTip(), QString());
  }

  // The built-in mode button changes the document's mode at once, as the
  // load button does; OK keeps it, ｷｬﾝｾﾙ reads the mode file in use before
  // again.
  void theBuiltInModeButtonIsKeptByOkAndUndoneByCancel() {
    CTempDir dir;
    // A mode with one rule, against the six of the built-in one, so the rule count tells at the
    // end which of the two the document holds. The document loads it when constructed, from the
    // path in the profile.
    const std::string path = dir.Write("kansai.mode", testing_cp932::Sjis("n 関西\nr ます。 まっせ。\n"));
    for (const bool ok : {false, true}) {
      CMemorySettingsStore profile;
      profile.WriteString("Settings", "modeFilePath", path);
      CRecordedMessages messages;
      CQuipsterDoc document(profile, messages);
      QCOMPARE(document.GetMode().GetPath(), path);
      CQtSettingsDialogRunner runner(nullptr, messages);
      // What the dialog shows is noted in these variables and compared after it has closed. A
      // failing QCOMPARE returns just from the function it stands in, so inside the lambda it
      // would leave the modal dialog open and the test waiting.
      QString captionBefore;
      QString caption;
      QString pathRow;
      bool focusOnOk = false;
      // The runner makes the dialog itself, inside OnSettings, so there is none yet to hand to the
      // timer. The lambda finds it as the active modal widget once its event loop runs.
      QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CSettingsDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        if (!QTest::qWaitForWindowActive(dialog)) return dialog->reject();
        captionBefore = dialog->ModeCaption();
        qobject_cast<QAbstractButton*>(dialog->Item(CSettingsDlg::IDC_BUILT_IN))->click();
        caption = dialog->ModeCaption();
        pathRow = qobject_cast<QLabel*>(dialog->Item(CSettingsDlg::IDC_MODE_PATH))->text();
        focusOnOk = QApplication::focusWidget() == dialog->Item(CSettingsDlg::IDOK) &&
                    qobject_cast<QPushButton*>(dialog->Item(CSettingsDlg::IDOK))->isDefault();
        qobject_cast<QAbstractButton*>(dialog->Item(ok ? CSettingsDlg::IDOK : CSettingsDlg::IDCANCEL))->click();
      });
      document.OnSettings(runner);
      QCOMPARE(captionBefore, Utf8("関西"));
      QCOMPARE(caption, Utf8("変わらぬ笑顔"));
      QCOMPARE(pathRow, Utf8("（組み込み）"));
      QVERIFY(focusOnOk);
      // Reading the old mode file again after ｷｬﾝｾﾙ must succeed without a word to the user. The
      // names compared below are CP932 bytes as the mode keeps them, while ModeCaption gives
      // decoded text.
      QCOMPARE(messages.texts, std::vector<std::string>{});
      QCOMPARE(document.GetMode().GetPath(), ok ? std::string(CMode::kBuiltInPath) : path);
      QCOMPARE(document.GetMode().GetName(), ok ? testing_cp932::Sjis("変わらぬ笑顔") : testing_cp932::Sjis("関西"));
      QCOMPARE(document.GetMode().GetRules().size(), ok ? std::size_t{6} : std::size_t{1});
    }
  }

  void loadingAModeFileShowsItAndABadOneFallsBack() {
    CTempDir dir;
    const std::string good = dir.Write("good.mode", testing_cp932::Sjis("n 関西\nr a b\n"));
    const std::string utf8 = dir.Write("utf8.mode", "n なにわ\nr a b\n");
    const std::string bad = dir.Write("bad.mode", "n bad\nr a b\nR c d\n");
    // One line of a gigabyte of zeros (sparse), more than memory is left for.
    const std::string huge = dir.Write("huge.mode", "");
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    // Two kinds of failure are told apart. A file that cannot be read or parsed leaves the
    // built-in mode with its six rules, even when, as in bad.mode, two good lines came before the
    // faulty third. Running out of memory, like a cancelled choice, leaves the mode with its one
    // rule, "other".
    const struct {
      std::optional<std::string> chosen;
      std::vector<std::string> messages;
      const char* caption;
      std::string pathRow;
      std::size_t rules;
      bool memoryShort = false;
    } cases[] = {
        {good, {}, "関西", good, 1},
        {utf8, {}, "なにわ", utf8, 1},  // the name read in the mode's own encoding
        {"/dev/zero", {"/dev/zero はﾌｧｲﾙではなく装置のため読み込めません。", "設定ファイルのロードに失敗しました。"},
         "変わらぬ笑顔", "（組み込み）", 6},
        {bad, {"第3行で読み込みエラーが起きました。\n" + bad + ": 「R c d」", "設定ファイルのロードに失敗しました。"},
         "変わらぬ笑顔", "（組み込み）", 6},
        {(dir.Path() / "missing.mode").string(), {"設定ファイルのロードに失敗しました。"}, "変わらぬ笑顔", "（組み込み）", 6},
        {std::nullopt, {}, "other", "/elsewhere/other.mode", 1},  // the file dialog cancelled: nothing changes
        {huge, {"メモリが足りません。"}, "other", "/elsewhere/other.mode", 1, true},  // the mode stays as it was
    };
    for (const auto& c : cases) {
      if (c.memoryShort && !CAddressSpaceLimit::Possible()) continue;
      CRecordedMessages messages;
      CMode mode;
      // The mode is made unlike both the built-in one and the files to be loaded, in name, path
      // and rule count, so that "unchanged", "fell back" and "loaded" cannot be mistaken for each
      // other.
      mode.ClearRules();
      mode.SetName("other");
      mode.SetPath("/elsewhere/other.mode");
      QVERIFY(mode.ParseLine("r x y"));
      CSettingsDlg dialog(nullptr, messages);
      dialog.m_pMode = &mode;
      dialog.SetFileChooser([&c] { return c.chosen; });
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      dialog.DoDataExchange(false);
      // The focus is put away from OK first, so finding it there at the end shows that the load
      // button moved it. This is expected in all rows, the failed and cancelled ones included.
      dialog.Item(CSettingsDlg::IDC_HTML)->setFocus();
      {
        // The limit is set for the one row that needs it and lasts for the click alone; the checks
        // after this block run once it is destroyed. It is 128 MiB against a file of 1 GiB.
        std::optional<CAddressSpaceLimit> limit;
        if (c.memoryShort) limit.emplace(std::size_t{128} << 20);
        qobject_cast<QAbstractButton*>(dialog.Item(CSettingsDlg::IDC_LOAD))->click();
      }
      QCOMPARE(messages.texts, c.messages);
      QCOMPARE(dialog.ModeCaption(), Utf8(c.caption));
      // The whole path is expected, so the temporary folder's path must be short enough to fit the
      // row without being elided.
      QCOMPARE(qobject_cast<QLabel*>(dialog.Item(CSettingsDlg::IDC_MODE_PATH))->text(), Utf8(c.pathRow.c_str()));
      QCOMPARE(mode.GetRules().size(), c.rules);
      QCOMPARE(QApplication::focusWidget(), dialog.Item(CSettingsDlg::IDOK));
      QVERIFY(qobject_cast<QPushButton*>(dialog.Item(CSettingsDlg::IDOK))->isDefault());
    }
  }

  // The file dialog starts beside the mode file in use; with the built-in
  // mode, where the sample modes are, when they are there.
  void theFileDialogStartsWhereAModeIsToBeFound() {
    const CTempDir samples;
    const std::string here = samples.Path().string();
    const std::string gone = (samples.Path() / "gone").string();
    CMode builtIn;
    CMode fromFile;
    fromFile.SetPath("/home/me/modes/kansai.mode");
    // A null mode is treated like the built-in one. With {gone, here} the first entry is no folder
    // and is passed over. A mode from a file ignores the samples, and its folder is expected
    // although the test does not create it.
    const struct {
      const CMode* mode;
      std::vector<std::string> samples;
      std::string folder;
    } cases[] = {
        {&builtIn, {here}, here},
        {&builtIn, {gone}, ""},
        {&builtIn, {gone, here}, here},  // beside the program first, then where they were to be installed
        {&builtIn, {}, ""},
        {&fromFile, {here}, "/home/me/modes"},
        {nullptr, {here}, here},
    };
    for (const auto& c : cases) QCOMPARE(CSettingsDlg::ModeFileFolder(c.mode, c.samples), c.folder);
  }
};

// QTEST_MAIN supplies main with the application object that widgets need before they can be made.
QTEST_MAIN(SettingsDlgTest)
#include "settings_dlg_test.moc"
