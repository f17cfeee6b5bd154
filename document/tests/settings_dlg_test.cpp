// The settings dialog on the offscreen platform: its exchange in both
// directions and its load button.

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "document/dialog_units.h"
#include "document/settings_dlg.h"
#include "testing/address_space_limit.h"
#include "testing/cp932.h"
#include "testing/fakes.h"
#include "testing/temp_dir.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The id must belong to a button: the cast gives null for another kind of widget, and the result
// is used unchecked.
bool Checked(const CSettingsDlg& dialog, int id) { return qobject_cast<QAbstractButton*>(dialog.Item(id))->isChecked(); }

}  // namespace

// Qt Test runs the private slots one after another as test functions. The class is declared in a
// .cpp, so the generated .moc has to be included at the end of it.
class SettingsDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void theControlsStandAsTheTemplateHasThem() {
    CRecordedMessages messages;
    CSettingsDlg dialog(nullptr, messages);
    QCOMPARE(dialog.windowTitle(), Utf8("詳細設定"));
    // Expected sizes are given in dialog units and converted with the dialog's own font, so the
    // comparison holds whatever pixel size that font has here.
    const CDialogUnits units(CDialogUnits::DialogFont());
    QCOMPARE(dialog.size(), units.Size(250, 111));
    const struct {
      int id;
      const char* caption;
      QRect rect;
    } controls[] = {
        {CSettingsDlg::IDOK, "OK", units.Rect(193, 7, 50, 14)},
        {CSettingsDlg::IDCANCEL, "ｷｬﾝｾﾙ", units.Rect(193, 24, 50, 14)},
        {CSettingsDlg::IDC_LOAD, "ﾌｧｲﾙﾛｰﾄﾞ...", units.Rect(99, 73, 47, 15)},
        {1002, "ほとんどなし", units.Rect(17, 28, 60, 12)},
        {1003, "少なめ", units.Rect(17, 41, 60, 12)},
        {1004, "普通", units.Rect(17, 54, 60, 12)},
        {1005, "多め", units.Rect(17, 67, 60, 12)},
        {1006, "いつも", units.Rect(17, 80, 60, 12)},
        {CSettingsDlg::IDC_HTML, "HTML", units.Rect(175, 62, 53, 15)},
        {CSettingsDlg::IDC_CPP, "C++コメント", units.Rect(175, 78, 53, 15)},
    };
    QWidget* previous = nullptr;
    // Besides caption and place, the loop checks sibling order: a control's index among the
    // dialog's children must be higher than that of the row before, so the order of the table's
    // rows matters.
    for (const auto& control : controls) {
      QWidget* widget = dialog.Item(control.id);
      QVERIFY(widget != nullptr);
      QCOMPARE(qobject_cast<QAbstractButton*>(widget)->text(), Utf8(control.caption));
      QCOMPARE(widget->geometry(), control.rect);
      // Children stand in template order, the order tabbing follows.
      if (previous != nullptr) QVERIFY(dialog.children().indexOf(previous) < dialog.children().indexOf(widget));
      previous = widget;
    }
    QCOMPARE(dialog.Item(CSettingsDlg::IDC_MODE_NAME)->geometry(), units.Rect(7, 7, 155, 92));
    QVERIFY(qobject_cast<QPushButton*>(dialog.Item(CSettingsDlg::IDOK))->isDefault());
  }

  // DoDataExchange(false) puts the members into the controls and DoDataExchange(true) reads them
  // back. Values that no control can show do not survive the trip: level 9 checks no radio button
  // and so returns as -1.
  void theExchangeRunsBothWays() {
    const struct {
      int level;
      int levelBack;  // after OK without touching anything
    } levels[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {9, -1}};
    // Only 1 ticks the box. A 7 is shown unticked and therefore comes back as 0, not as 7.
    const struct {
      int value;
      bool ticked;
      int back;
    } switches[] = {{0, false, 0}, {1, true, 1}, {7, false, 0}};
    CRecordedMessages messages;
    CMode mode;
    for (const auto& level : levels) {
      for (const auto& html : switches) {
        CSettingsDlg dialog(nullptr, messages);
        dialog.m_pMode = &mode;
        dialog.m_nFrequency = level.level;
        dialog.m_bHtmlCut = html.value;
        // For 0 and 1 the other switch gets the opposite value, so an exchange that mixed up the
        // two boxes would fail the checks on HTML.
        dialog.m_bCppCut = 1 - (html.value & 1);
        dialog.DoDataExchange(false);
        // The radio buttons have consecutive ids from 1002, so level i belongs to 1002 + i. Levels
        // -1 and 9 match no i, which requires all five to be unchecked.
        for (int i = 0; i < 5; ++i) QCOMPARE(Checked(dialog, 1002 + i), i == level.level);
        QCOMPARE(Checked(dialog, CSettingsDlg::IDC_HTML), html.ticked);
        QCOMPARE(dialog.ModeCaption(), Utf8("変わらぬ笑顔"));
        dialog.DoDataExchange(true);
        QCOMPARE(dialog.m_nFrequency, level.levelBack);
        QCOMPARE(dialog.m_bHtmlCut, html.back);
      }
    }
    // Starting from a level without a button, a choice made in the controls must still come out:
    // 1005 is 1002 + 3, hence level 3.
    CSettingsDlg dialog(nullptr, messages);
    dialog.m_pMode = &mode;
    dialog.m_nFrequency = 9;
    dialog.DoDataExchange(false);
    qobject_cast<QRadioButton*>(dialog.Item(1005))->setChecked(true);
    qobject_cast<QCheckBox*>(dialog.Item(CSettingsDlg::IDC_CPP))->setChecked(true);
    dialog.DoDataExchange(true);
    QCOMPARE(dialog.m_nFrequency, 3);
    QCOMPARE(dialog.m_bCppCut, 1);
  }

  void okTakesTheValuesOutAndCancelDoesNot() {
    CRecordedMessages messages;
    CMode mode;
    for (const bool ok : {true, false}) {
      CSettingsDlg dialog(nullptr, messages);
      dialog.m_pMode = &mode;
      dialog.m_nFrequency = 2;
      // exec() blocks in its own event loop, so the clicks are queued beforehand and run once that
      // loop has started. The dialog outlives the lambda's reference because exec() returns only
      // after the click closes it.
      QTimer::singleShot(0, &dialog, [&dialog, ok] {
        qobject_cast<QRadioButton*>(dialog.Item(1006))->setChecked(true);
        qobject_cast<QAbstractButton*>(dialog.Item(ok ? CSettingsDlg::IDOK : CSettingsDlg::IDCANCEL))->click();
      });
      QCOMPARE(dialog.exec(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
      // Button 1006 stands for level 4. After Cancel the member must still hold the 2 it was
      // given, although the radio button was changed.
      QCOMPARE(dialog.m_nFrequency, ok ? 4 : 2);
    }
  }

  void loadingAModeFileRenamesTheGroupAndABadOneFallsBack() {
    CTempDir dir;
    const std::string good = dir.Write("good.mode", testing_cp932::Sjis("n 関西\nr a b\n"));
    const std::string utf8 = dir.Write("utf8.mode", "n なにわ\nr a b\n");
    const std::string bad = dir.Write("bad.mode", "n bad\nr a b\nR c d\n");
    // One line of a gigabyte of zeros (sparse), more than memory is left for.
    const std::string huge = dir.Write("huge.mode", "");
    // Growing the empty file to 1 GiB writes no data, so the case costs hardly any disk space.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    // A rule count of 6 marks the built-in mode that a failed load falls back to. A count of 1 is
    // either the rule of the loaded file or the "r x y" set up below, and the caption tells these
    // two apart.
    const struct {
      std::optional<std::string> chosen;
      std::vector<std::string> messages;
      const char* caption;
      std::size_t rules;
      bool memoryShort = false;
    } cases[] = {
        {good, {}, "関西", 1},
        {utf8, {}, "なにわ", 1},  // the name read in the mode's own encoding
        {"/dev/zero", {"/dev/zero はﾌｧｲﾙではなく装置のため読み込めません。", "設定ファイルのロードに失敗しました。"},
         "変わらぬ笑顔", 6},
        {bad, {"第3行で読み込みエラーが起きました。", "設定ファイルのロードに失敗しました。"}, "変わらぬ笑顔", 6},
        {(dir.Path() / "missing.mode").string(), {"設定ファイルのロードに失敗しました。"}, "変わらぬ笑顔", 6},
        {std::nullopt, {}, "other", 1},  // the file dialog cancelled: nothing changes
        {huge, {"メモリが足りません。"}, "other", 1, true},  // the mode stays as it was
    };
    for (const auto& c : cases) {
      if (c.memoryShort && !CAddressSpaceLimit::Possible()) continue;
      CRecordedMessages messages;
      // The mode starts out as neither the built-in one nor one of the files, so that "left
      // unchanged" can be told from "fell back".
      CMode mode;
      mode.ClearRules();
      mode.SetName("other");
      QVERIFY(mode.ParseLine("r x y"));
      CSettingsDlg dialog(nullptr, messages);
      dialog.m_pMode = &mode;
      // The chooser stands in for the file dialog, which would otherwise wait for a user; an empty
      // optional means it was cancelled.
      dialog.SetFileChooser([&c] { return c.chosen; });
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      dialog.DoDataExchange(false);
      // Focus is put on another control first. Otherwise the check at the end could pass without
      // the load button having moved it to OK.
      dialog.Item(CSettingsDlg::IDC_HTML)->setFocus();
      {
        // The limit ends with this block, before the comparisons below need memory of their own.
        // Its 128 MiB are far less than the 1 GiB line.
        std::optional<CAddressSpaceLimit> limit;
        if (c.memoryShort) limit.emplace(std::size_t{128} << 20);
        qobject_cast<QAbstractButton*>(dialog.Item(CSettingsDlg::IDC_LOAD))->click();
      }
      QCOMPARE(messages.texts, c.messages);
      QCOMPARE(dialog.ModeCaption(), Utf8(c.caption));
      QCOMPARE(mode.GetRules().size(), c.rules);
      // Focus goes to OK after a cancelled or failed load as well as after a good one.
      QCOMPARE(QApplication::focusWidget(), dialog.Item(CSettingsDlg::IDOK));
      QVERIFY(qobject_cast<QPushButton*>(dialog.Item(CSettingsDlg::IDOK))->isDefault());
    }
  }
};

QTEST_MAIN(SettingsDlgTest)
#include "settings_dlg_test.moc"
