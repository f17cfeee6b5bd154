// The main frame: its menus, tool bar and context menu as the user sees
// them, made of the command table's actions; its bars, panes and caption;
// dropping files, screen readers and a long pass.

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "document/qt/progress_dlg.h"
#include "document/qt/settings_dlg.h"
#include "document/quipster_doc.h"
#include "shell/about_dlg.h"
#include "shell/commands.h"
#include "shell/main_frame.h"
#include "shell/message_boxes.h"
#include "shell/quipster_view.h"
#include "shell/window_placement.h"
#include "testing/cp932.h"
#include "testing/fakes.h"
#include "testing/hand_clock.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace {

// What a menu item shows: its caption, its keys (", " between several)
// and the two halves of its prompt.
struct Item {
  const char* caption;  // nullptr: a separator
  const char* keys;
  const char* status;
  const char* tip;
};

struct MenuShown {
  const char* caption;
  std::vector<Item> items;
};

const Item kSeparator = {nullptr, "", "", ""};

// The menu bar as the user sees it, submenus in place.
const MenuShown kMenus[] = {
    {"ﾌｧｲﾙ(&F)",
     {
         {"新規作成(&N)\tCtrl+N", "Ctrl+N", "新規に何かを作成", "!?"},
         {"開く(&O)...\tCtrl+O", "Ctrl+O", "既存のﾌｧｲﾙを開く", "開く"},
         {"改めて開く(&M)\tCtrl+R", "Ctrl+R", "ファイルを改めて開きます。", "再ロード"},
         {"名前を付けて保存(&A)...", "", "作業中のﾌｧｲﾙに名前を付けて保存", "名前をつけて保存"},
         kSeparator,
         {"印刷(&P)...\tCtrl+P", "Ctrl+P", "作業中のﾌｧｲﾙを印刷", "印刷"},
         {"印刷ﾌﾟﾚﾋﾞｭｰ(&V)", "", "ﾌﾙｽｸﾘｰﾝで表示", "印刷ﾌﾟﾚﾋﾞｭｰ"},
         {"ﾌﾟﾘﾝﾀの設定(&R)...", "", "ﾌﾟﾘﾝﾀ/印刷設定の変更", "ﾌﾟﾘﾝﾀの設定"},
         kSeparator,
         {"最新のﾌｧｲﾙ", "", "", ""},  // grayed, until there are recent files
         kSeparator,
         {"ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", "Ctrl+Q", "ｱﾌﾟﾘｹｰｼｮﾝを終了", "終了"},
     }},
    {"編集(&E)",
     {
         {"ｺﾋﾟｰ(&C)\tCtrl+C", "Ctrl+C, Ctrl+Ins", "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存", "ｺﾋﾟ-"},
         {"全て選択(&A)\tCtrl+A", "Ctrl+A", "ﾌｧｲﾙ全体を選択", "すべて選択"},
         kSeparator,
         {"検索(&F)...\tCtrl+F", "Ctrl+F", "文字列を検索", "検索"},
         {"次を検索(&N)\tF3", "F3", "次の一致を検索", "次を検索"},
         {"前を検索(&P)\tShift+F3", "Shift+F3", "前の一致を検索", "前を検索"},
         {"行へ移動(&G)...\tCtrl+G", "Ctrl+G", "指定の行へ移動", "行へ移動"},
         kSeparator,
         {"この結果のコマンドをコピー(&Q)", "", "この結果を同じように出す quip のｺﾏﾝﾄﾞﾗｲﾝをｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ",
          "ｺﾏﾝﾄﾞをｺﾋﾟｰ"},
     }},
    {"表示(&V)",
     {
         {"ﾂｰﾙ ﾊﾞｰ(&T)", "", "ﾂｰﾙ ﾊﾞｰの表示/非表示", "ﾂｰﾙ ﾊﾞｰの表示/非表示"},
         {"ｽﾃｰﾀｽ ﾊﾞｰ(&S)", "", "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示", "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示"},
         kSeparator,
         {"文字コード(&E)", "", "", ""},
         kSeparator,
         {"拡大(&I)\tCtrl++", "Ctrl++, Ctrl+=", "文字を大きく表示します。", "拡大"},
         {"縮小(&O)\tCtrl+-", "Ctrl+-", "文字を小さく表示します。", "縮小"},
         {"元の大きさ(&Z)\tCtrl+0", "Ctrl+0", "文字を元の大きさで表示します。", "元の大きさ"},
         kSeparator,
         {"前の結果(&B)\tAlt+Left", "Alt+Left", "ひとつ前に書き換えた結果を表示", "前の結果"},
         {"次の結果(&N)\tAlt+Right", "Alt+Right", "ひとつ後に書き換えた結果を表示", "次の結果"},
         kSeparator,
         {"書き換えた箇所(&H)", "", "書き換えた箇所に色を付けて表示/非表示", "書き換えた箇所"},
         {"次の書き換え箇所(&X)\tF8", "F8", "次の書き換えた箇所へ移動", "次の書き換え箇所"},
         {"前の書き換え箇所(&R)\tShift+F8", "Shift+F8", "前の書き換えた箇所へ移動", "前の書き換え箇所"},
     }},
    {"文字コード(&E)",
     {
         {"自動判別", "", "ﾌｧｲﾙの文字コードを自動で判別して開き直す", "自動判別"},
         {"Shift_JIS", "", "ﾌｧｲﾙを Shift_JIS として開き直す", "Shift_JIS"},
         {"UTF-8", "", "ﾌｧｲﾙを UTF-8 として開き直す", "UTF-8"},
         {"EUC-JP", "", "ﾌｧｲﾙを EUC-JP として開き直す", "EUC-JP"},
         {"UTF-16LE", "", "ﾌｧｲﾙを UTF-16 (ﾘﾄﾙｴﾝﾃﾞｨｱﾝ) として開き直す", "UTF-16LE"},
         {"UTF-16BE", "", "ﾌｧｲﾙを UTF-16 (ﾋﾞｯｸﾞｴﾝﾃﾞｨｱﾝ) として開き直す", "UTF-16BE"},
     }},
    {"設定(&S)",
     {
         {"フォント(&F)...", "", "フォントや文字サイズの設定。", "フォント"},
         {"Quip機能の設定(&S)...", "", "様々な機能の設定をします。", "詳細設定"},
     }},
    {"ﾍﾙﾌﾟ(&H)",
     {
         {"ﾊﾞｰｼﾞｮﾝ情報(Quipster) (&A)...", "", "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示", "ﾊﾞｰｼﾞｮﾝ情報"},
     }},
};

// The tool bar's buttons by their tool tips, "|" a separator; and the icon
// each takes from the desktop's theme, or else from our images.
struct Button {
  const char* tip;
  const char* themeName;
  const char* image;
};

const Button kButtons[] = {
    {"開く", "document-open", ":/toolbar/open.png"},
    {"再ロード", "view-refresh", ":/toolbar/reload.png"},
    {"名前をつけて保存", "document-save-as", ":/toolbar/save_as.png"},
    {"印刷", "document-print", ":/toolbar/print.png"},
    {"|", nullptr, nullptr},
    {"ｺﾋﾟ-", "edit-copy", ":/toolbar/copy.png"},
    {"|", nullptr, nullptr},
    {"フォント", "preferences-desktop-font", ":/toolbar/font.png"},
    {"詳細設定", "preferences-system", ":/toolbar/settings.png"},
    {"|", nullptr, nullptr},
    {"ﾊﾞｰｼﾞｮﾝ情報", "help-about", ":/toolbar/about.png"},
};

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The first node below `node` in the accessibility tree, depth first, that
// offers a text interface; what a screen reader would read from.
QAccessibleInterface* FindText(QAccessibleInterface* node) {
  if (node == nullptr) return nullptr;
  if (node->textInterface() != nullptr) return node;
  for (int i = 0; i < node->childCount(); ++i) {
    if (QAccessibleInterface* found = FindText(node->child(i))) return found;
  }
  return nullptr;
}

// Counts the events of one type that a widget gets.
class CEventCounter final : public QObject {
 public:
  CEventCounter(QWidget* widget, QEvent::Type type) : m_type(type) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == m_type) ++count;
    return false;
  }
  int count = 0;

 private:
  QEvent::Type m_type;
};

// A pass whose every pulse takes a millisecond of `clock`, reporting to
// `dialog`; notes when the dialog first showed, and its bar then.
class CTimedPass final : public CProgressSink {
 public:
  CTimedPass(CProgressDlg& dialog, CHandClock& clock) : m_dialog(dialog), m_clock(clock) {}
  void SetStep(int step) override {
    m_dialog.SetStep(step);
    Note();
  }
  void SetPos(int pos) override {
    m_dialog.SetPos(pos);
    Note();
  }
  void StepIt() override {
    m_dialog.StepIt();
    Note();
  }
  void Pulse() override {
    ++m_clock.now;
    m_dialog.Pulse();
    Note();
  }

  std::optional<std::int64_t> shownAt;
  int positionWhenShown = -1;
  int barWhenShown = -1;

 private:
  void Note() {
    if (shownAt || !m_dialog.isVisible()) return;
    shownAt = m_clock.now;
    positionWhenShown = m_dialog.Position();
    barWhenShown = m_dialog.findChild<QProgressBar*>()->value();
  }

  CProgressDlg& m_dialog;
  CHandClock& m_clock;
};

// A text of 'x', which no rule of the built-in mode touches, that the pass
// pulses `pulses` times over.
std::string TextOfPulses(std::size_t pulses) { return std::string(pulses * CProgressSink::kPulseSpan, 'x'); }

// The pass made slow: at every pulse it waits a little, after marking
// `widget` as needing a repaint, as a window uncovered by another would be.
class CSlowedPass final : public CProgressSink {
 public:
  CSlowedPass(CProgressSink& sink, QWidget* widget) : m_sink(sink), m_widget(widget) {}
  void SetStep(int step) override { m_sink.SetStep(step); }
  void SetPos(int pos) override { m_sink.SetPos(pos); }
  void StepIt() override { m_sink.StepIt(); }
  void Pulse() override {
    m_widget->update();
    QThread::msleep(3);
    m_sink.Pulse();
  }

 private:
  CProgressSink& m_sink;
  QWidget* m_widget;
};

QString Keys(const QAction* action) {
  QStringList keys;
  for (const QKeySequence& sequence : action->shortcuts()) keys << sequence.toString(QKeySequence::PortableText);
  return keys.join(QStringLiteral(", "));
}

// The menus of the bar and their submenus, each after the menu it is in.
QList<QMenu*> AllMenus(const CMainFrame& frame) {
  QList<QMenu*> menus;
  const std::function<void(QMenu*)> add = [&](QMenu* menu) {
    menus << menu;
    for (QAction* item : menu->actions()) {
      if (item->menu() != nullptr) add(item->menu());
    }
  };
  for (QAction* menu : frame.menuBar()->actions()) add(menu->menu());
  return menus;
}

bool IsTableAction(const CMainFrame& frame, const QAction* action) {
  const std::vector<CCommandInfo>& commands = Commands();
  return std::any_of(commands.begin(), commands.end(),
                     [&](const CCommandInfo& info) { return frame.Action(info.command) == action; });
}

// The image an icon draws at the tool bar's size.
QImage Drawn(const QIcon& icon) { return icon.pixmap(QSize(16, 15)).toImage(); }

// An icon theme of the desktop's in a folder of its own, with the icons
// named, each a plain 16 by 16 square.
class CIconTheme {
 public:
  explicit CIconTheme(const QStringList& names)
      : m_searchPaths(QIcon::themeSearchPaths()), m_themeName(QIcon::themeName()) {
    QDir theme(m_dir.path());
    theme.mkpath(QStringLiteral("joke/16x16/actions"));
    QFile index(theme.filePath(QStringLiteral("joke/index.theme")));
    index.open(QIODevice::WriteOnly);
    index.write("[Icon Theme]\nName=joke\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::magenta);
    for (const QString& name : names)
      square.save(theme.filePath(QStringLiteral("joke/16x16/actions/") + name + ".png"));
    QIcon::setThemeSearchPaths({m_dir.path()});
    QIcon::setThemeName(QStringLiteral("joke"));
  }
  ~CIconTheme() {
    QIcon::setThemeSearchPaths(m_searchPaths);
    QIcon::setThemeName(m_themeName);
  }

 private:
  QTemporaryDir m_dir;
  QStringList m_searchPaths;
  QString m_themeName;
};

// Drags `data` of `format` over the text of `frame` and drops it there, as
// a file manager does; whether the window took the drag and the drop.
std::pair<bool, bool> DropOnText(CMainFrame& frame, const QString& format, const QByteArray& data) {
  QMimeData mime;
  mime.setData(format, data);
  const QPoint at = frame.View().geometry().center();  // over the text, which takes no drops itself
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&frame, &enter);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&frame, &drop);
  return {enter.isAccepted(), drop.isAccepted()};
}

}  // namespace

class MainFrameTest : public QObject {
  Q_OBJECT

 private slots:
  // Every item in order, with its keys and prompts, as the user sees it.
  void theMenusShowTheirItemsKeysAndPrompts() {
    CMainFrame frame;
    const QList<QMenu*> menus = AllMenus(frame);
    QCOMPARE(menus.size(), qsizetype{std::size(kMenus)});
    for (qsizetype m = 0; m < menus.size(); ++m) {
      const MenuShown& expected = kMenus[m];
      QCOMPARE(menus[m]->title(), Utf8(expected.caption));
      const QList<QAction*> items = menus[m]->actions();
      QCOMPARE(items.size(), qsizetype(expected.items.size()));
      for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& item = expected.items[std::size_t(i)];
        if (item.caption == nullptr) {
          QVERIFY(items[i]->isSeparator());
          continue;
        }
        QCOMPARE(items[i]->text(), Utf8(item.caption));
        QCOMPARE(Keys(items[i]), QString::fromLatin1(item.keys));
        if (items[i]->menu() != nullptr) continue;  // its prompts are its items'
        QCOMPARE(items[i]->statusTip(), Utf8(item.status));
        if (*item.tip != 0) QCOMPARE(items[i]->toolTip(), Utf8(item.tip));
      }
    }
    QVERIFY(!frame.menuBar()->actions()[0]->menu()->actions()[9]->isEnabled());  // 最新のﾌｧｲﾙ
  }

  // Each of the menus' items, the tool bar's buttons and the context menu's
  // items is an action of the command table; each caption that shows a key
  // after its tab shows the action's first.
  void theMenusToolBarAndContextMenuAreMadeOfTheTablesActions() {
    CMainFrame frame;
    QList<QAction*> shown = frame.ToolBar()->actions() + frame.View().ContextMenuActions();
    for (QMenu* menu : AllMenus(frame)) shown += menu->actions();
    for (const QAction* action : shown) {
      const bool other = action->isSeparator() || action->menu() != nullptr || action->text() == Utf8("最新のﾌｧｲﾙ");
      QVERIFY2(other || IsTableAction(frame, action), qPrintable(action->text()));
    }
    for (const CCommandInfo& info : Commands()) {
      QAction* action = frame.Action(info.command);
      QVERIFY2(action != nullptr, info.caption);
      QCOMPARE(action->shortcuts(), info.keys);
      const QString caption = QString::fromUtf8(info.caption);
      if (!caption.contains(QLatin1Char('\t'))) continue;
      QVERIFY2(!info.keys.isEmpty(), info.caption);
      QCOMPARE(caption.section(QLatin1Char('\t'), 1), info.keys.first().toString(QKeySequence::PortableText));
    }
  }

  void theEncodingSubmenuIsOneChoice() {
    CMainFrame frame;
    const QList<QAction*> items = AllMenus(frame)[3]->actions();
    QCOMPARE(items.size(), qsizetype{6});
    for (qsizetype i = 0; i < items.size(); ++i) {
      QVERIFY(items[i]->isCheckable());
      QCOMPARE(items[i]->isChecked(), i == 0);  // 自動判別
    }
    items[2]->trigger();
    for (qsizetype i = 0; i < items.size(); ++i) QCOMPARE(items[i]->isChecked(), i == 2);
  }

  void theToolBarHasItsButtonsInOrderAndDocksAnywhere() {
    CMainFrame frame;
    QStringList tips;
    for (const QAction* action : frame.ToolBar()->actions()) {
      QVERIFY(action->isSeparator() || IsTableAction(frame, action));
      tips << (action->isSeparator() ? QStringLiteral("|") : action->toolTip());
    }
    QStringList expected;
    for (const Button& button : kButtons) expected << Utf8(button.tip);
    QCOMPARE(tips, expected);
    QCOMPARE(frame.ToolBar()->objectName(), QStringLiteral("mainToolBar"));
    QCOMPARE(frame.ToolBar()->allowedAreas(), Qt::AllToolBarAreas);
    QVERIFY(frame.ToolBar()->isFloatable());
    QCOMPARE(frame.toolBarArea(frame.ToolBar()), Qt::TopToolBarArea);
  }

  // The buttons' icons are the desktop theme's, where it has them, and ours
  // where it has not.
  void theButtonsTakeTheThemesIconsElseOurs_data() {
    QTest::addColumn<QStringList>("themed");
    QTest::newRow("a theme with all") << QStringList{"document-open",      "view-refresh", "document-save-as",
                                                     "document-print",     "edit-copy",    "preferences-desktop-font",
                                                     "preferences-system", "help-about"};
    QTest::newRow("a theme with some") << QStringList{"document-open", "edit-copy"};
    QTest::newRow("a theme with none") << QStringList{};
  }
  void theButtonsTakeTheThemesIconsElseOurs() {
    QFETCH(QStringList, themed);
    const CIconTheme theme(themed);
    CMainFrame frame;
    const QList<QAction*> buttons = frame.ToolBar()->actions();
    QCOMPARE(buttons.size(), qsizetype{std::size(kButtons)});
    for (qsizetype i = 0; i < buttons.size(); ++i) {
      const Button& button = kButtons[i];
      if (button.themeName == nullptr) continue;
      const QString name = QString::fromLatin1(button.themeName);
      const QIcon icon = buttons[i]->icon();
      if (themed.contains(name)) {
        QCOMPARE(icon.name(), name);
      } else {
        QVERIFY2(icon.name().isEmpty(), qPrintable(name));
        QCOMPARE(Drawn(icon), Drawn(QIcon(QString::fromLatin1(button.image))));
      }
    }
  }

  void theBarsAreShownAndHiddenFromTheViewMenu() {
    CMainFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QAction* toolBar = frame.Action(ui::ID_VIEW_TOOLBAR);
    QAction* statusBar = frame.Action(ui::ID_VIEW_STATUS_BAR);
    QVERIFY(toolBar->isChecked() && statusBar->isChecked());
    toolBar->trigger();
    QVERIFY(!frame.ToolBar()->isVisible());
    QVERIFY(!toolBar->isChecked());
    toolBar->trigger();
    QVERIFY(frame.ToolBar()->isVisible());
    QCOMPARE(frame.toolBarArea(frame.ToolBar()), Qt::TopToolBarArea);
    statusBar->trigger();
    QVERIFY(!frame.statusBar()->isVisible());
    QVERIFY(!statusBar->isChecked());
    QCOMPARE(frame.statusBar()->objectName(), QStringLiteral("statusBar"));
  }

  void theStatusBarHasAMessagePaneTheEncodingAndFourIndicators() {
    CMainFrame frame;
    const std::vector<QLabel*> panes = frame.StatusPanes();
    QCOMPARE(panes.size(), std::size_t{6});
    QCOMPARE(panes[0]->text(), Utf8("ﾚﾃﾞｨ"));
    QCOMPARE(panes[1]->text(), QString());  // no text, no encoding
    frame.View().SetText("\xE6\x99\xB4", CTextEncoding::kUtf8);
    QCOMPARE(panes[1]->text(), Utf8("UTF-8"));
    frame.View().SetText("", CTextEncoding::kCp932);  // an empty file is a file, too
    QCOMPARE(panes[1]->text(), Utf8("Shift_JIS"));
    // The offscreen platform tells no lock state: the indicators are empty.
    for (std::size_t i = 2; i < panes.size(); ++i) QCOMPARE(panes[i]->text(), QString());
    // The encoding stands left of the indicators.
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(panes[1]->geometry().right() < panes[2]->geometry().left());
  }

  // A prompt longer than the message pane is shown whole over the roll's
  // panes, which come back after it; the encoding and the indicators stay.
  void aPromptTakesTheRollPanesRoom() {
    CMainFrame frame;
    frame.resize(800, 600);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QStatusBar* const bar = frame.statusBar();
    const QLabel* const encoding = frame.StatusPanes()[1];
    QVERIFY(frame.RollPane()->isVisible() && frame.ChangesPane()->isVisible());
    const QString prompt = frame.Action(ui::ID_APP_ABOUT)->statusTip();
    const int room = encoding->geometry().left() - bar->contentsRect().left();
    QVERIFY(QFontMetrics(bar->font()).horizontalAdvance(prompt) < room);
    QVERIFY(QFontMetrics(bar->font()).horizontalAdvance(prompt) > frame.StatusPanes()[0]->width());
    QStatusTipEvent tip(prompt);
    QCoreApplication::sendEvent(&frame, &tip);
    QCOMPARE(bar->currentMessage(), prompt);
    QVERIFY(!frame.RollPane()->isVisible() && !frame.ChangesPane()->isVisible());
    QVERIFY(encoding->isVisible());
    QStatusTipEvent none{QString()};
    QCoreApplication::sendEvent(&frame, &none);
    QVERIFY(frame.RollPane()->isVisible() && frame.ChangesPane()->isVisible());
  }

  void theCaptionIsTheTitleThenTheProgram() {
    CMainFrame frame;
    frame.ShowTitle("無題");
    QCOMPARE(frame.windowTitle(), Utf8("無題 - Quipster"));
    frame.ShowTitle("diary.txt");
    QCOMPARE(frame.windowTitle(), Utf8("diary.txt - Quipster"));
  }

  void theProgressDialogStandsLeftOfTheMainWindowsCentre() {
    // A main window at left 100, top 50, right 740, bottom 530.
    QCOMPARE(CProgressDlg::PlaceFor(QRect(QPoint(100, 50), QSize(640, 480))), QPoint(320, 290));
    CHandClock clock;
    CProgressDlg dialog(nullptr, clock.Clock());
    QCOMPARE(dialog.windowTitle(), Utf8("処理中でござる。"));
    dialog.StartOver(QRect(QPoint(100, 50), QSize(640, 480)));
    dialog.SetStep(5);
    dialog.SetPos(0);
    for (int i = 0; i < 20; ++i) dialog.StepIt();
    QCOMPARE(dialog.Position(), 100);
    clock.now = CProgressDlg::kShowAfterMs;
    dialog.Pulse();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.frameGeometry().topLeft(), QPoint(320, 290));
    QCOMPARE(dialog.findChild<QProgressBar*>()->value(), 100);
  }

  // A pass shorter than kShowAfterMs shows no progress at all, not even for
  // a moment; the dialog takes its calls all the same.
  void aShortPassShowsNoProgress_data() {
    QTest::addColumn<std::size_t>("pulses");
    QTest::addColumn<int>("position");
    QTest::newRow("an empty text") << std::size_t{0} << 0;
    QTest::newRow("a pass of 150 ms") << std::size_t{150} << 100;
  }
  void aShortPassShowsNoProgress() {
    QFETCH(std::size_t, pulses);
    QFETCH(int, position);
    CMainFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CHandClock clock;
    CProgressDlg dialog(&frame, clock.Clock());
    CEventCounter shows(&dialog, QEvent::Show);
    dialog.StartOver(frame.frameGeometry());
    CTimedPass pass(dialog, clock);
    std::string text = TextOfPulses(pulses);
    CQuipsterDoc::TransformText(text, CMode(), 4, true, true, pass, 1);
    QCOMPARE(shows.count, 0);
    QCOMPARE(dialog.Position(), position);
  }

  // A longer pass shows its progress from kShowAfterMs on, over the main
  // window, its bar where the pass has got to, and draws it to the end.
  void aLongPassShowsItsProgressFromTheMomentItIsDue() {
    CMainFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CHandClock clock;
    CProgressDlg dialog(&frame, clock.Clock());
    dialog.StartOver(frame.frameGeometry());
    CTimedPass pass(dialog, clock);
    std::string text = TextOfPulses(400);
    CQuipsterDoc::TransformText(text, CMode(), 4, false, false, pass, 1);
    QCOMPARE(pass.shownAt, std::optional<std::int64_t>(CProgressDlg::kShowAfterMs));
    QCOMPARE(dialog.frameGeometry().topLeft(), CProgressDlg::PlaceFor(frame.frameGeometry()));
    QVERIFY2(pass.positionWhenShown >= 40 && pass.positionWhenShown <= 50, "about half way");
    QCOMPARE(pass.barWhenShown, pass.positionWhenShown);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QProgressBar*>()->value(), 100);
  }

  // A window just shown reaches the screen only when the window system
  // says so, a moment later: for a while after the dialog shows, the pulses
  // let the windows draw at once, then every kRepaintIntervalMs again.
  void justAfterTheProgressShowsThePulsesDrawAtOnce() {
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CEventCounter paints(&window, QEvent::Paint);
    CHandClock clock;
    CProgressDlg dialog(&window, clock.Clock());
    dialog.StartOver(window.frameGeometry());
    clock.now = CProgressDlg::kShowAfterMs;
    dialog.Pulse();
    QVERIFY(dialog.isVisible());
    const auto drawnAfter = [&](int milliseconds) {
      window.update();
      clock.now += milliseconds;
      const int before = paints.count;
      dialog.Pulse();
      return paints.count > before;
    };
    QVERIFY(drawnAfter(CProgressDlg::kSettleIntervalMs));
    QVERIFY(drawnAfter(CProgressDlg::kSettleIntervalMs));
    clock.now = CProgressDlg::kShowAfterMs + CProgressDlg::kSettleMs;
    dialog.Pulse();
    QVERIFY(!drawnAfter(CProgressDlg::kSettleIntervalMs));
    QVERIFY(drawnAfter(CProgressDlg::kRepaintIntervalMs));
  }

  // The view's context menu is the Edit menu's Copy and Select All, enabled
  // as there; its mnemonics choose.
  void theViewsContextMenuCopiesAndSelectsAll() {
    CMainFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CQuipsterView& view = frame.View();
    QWidget* viewport = view.findChild<QAbstractScrollArea*>()->viewport();
    const auto popUp = [viewport](char key) {
      QStringList texts;
      QList<bool> enabled;
      QTimer::singleShot(0, [&texts, &enabled, key] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (const QAction* action : menu->actions()) {
          texts << action->text();
          enabled << action->isEnabled();
        }
        if (key != 0) QTest::keyClick(menu, key);
        if (menu->isVisible()) menu->close();
      });
      const QPoint at(20, 10);
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
      QCoreApplication::sendEvent(viewport, &event);
      return std::pair{texts, enabled};
    };
    const QStringList captions{Utf8("ｺﾋﾟｰ(&C)\tCtrl+C"), Utf8("全て選択(&A)\tCtrl+A")};

    QCOMPARE(popUp(0), std::pair(captions, QList<bool>{false, false}));  // no text yet
    view.SetText("joke", CTextEncoding::kCp932);
    QCOMPARE(popUp('a'), std::pair(captions, QList<bool>{false, true}));
    QCOMPARE(view.SelectedText(), QStringLiteral("joke"));
    QApplication::clipboard()->clear();
    QCOMPARE(popUp('c'), std::pair(captions, QList<bool>{true, true}));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("joke"));
  }

  // The keys of the desktop besides the menus' accelerators, pressed in the
  // text: what each opens, or that the window closes.
  void theDesktopsKeysWork_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("opens");
    QTest::newRow("F10: the menu bar") << int{Qt::Key_F10} << int{Qt::NoModifier} << Utf8("新規作成(&N)\tCtrl+N");
    QTest::newRow("Shift+F10: the context menu")
        << int{Qt::Key_F10} << int{Qt::ShiftModifier} << Utf8("ｺﾋﾟｰ(&C)\tCtrl+C");
    QTest::newRow("Ctrl+Q: quits") << int{Qt::Key_Q} << int{Qt::ControlModifier} << QString();
  }
  void theDesktopsKeysWork() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, opens);
    CMainFrame frame;
    frame.View().SetText("joke", CTextEncoding::kCp932);
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.View().setFocus();
    QString opened;
    QTimer::singleShot(0, [&opened] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        opened = menu->actions().value(0)->text();
        menu->close();
      }
    });
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
    QTest::qWait(50);
    QCOMPARE(opened, opens);
    QCOMPARE(frame.isVisible(), !opens.isEmpty());
  }

  // Dropping files opens the first local one, its name byte for byte; text
  // and remote files are refused.
  void droppingAFileOpensTheFirst_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("opened");  // empty: the drop is refused
    const QByteArray uris = "text/uri-list";
    QTest::newRow("one") << uris << QByteArray("file:///tmp/diary.txt\r\n") << QByteArray("/tmp/diary.txt");
    QTest::newRow("several") << uris << QByteArray("file:///tmp/a.txt\r\nfile:///tmp/b.txt\r\n")
                             << QByteArray("/tmp/a.txt");
    QTest::newRow("UTF-8") << uris << QByteArray("file:///tmp/%E3%83%86%E3%82%B9%E3%83%88.txt\r\n")
                           << QByteArray("/tmp/テスト.txt");
    QTest::newRow("CP932") << uris << QByteArray("file:///tmp/%83e%83X%83g.txt\r\n")
                           << QByteArray("/tmp/\x83\x65\x83X\x83g.txt");
    QTest::newRow("localhost") << uris << QByteArray("file://localhost/tmp/a%20b.txt") << QByteArray("/tmp/a b.txt");
    QTest::newRow("remote first") << uris << QByteArray("# from a browser\r\nhttp://example.com/a.txt\r\nfile://server/x.txt\r\nfile:///tmp/c.txt\r\n")
                                  << QByteArray("/tmp/c.txt");
    QTest::newRow("remote only") << uris << QByteArray("http://example.com/a.txt\r\n") << QByteArray();
    QTest::newRow("text") << QByteArray("text/plain") << QByteArray("/tmp/diary.txt") << QByteArray();
  }

  void droppingAFileOpensTheFirst() {
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, opened);
    CMainFrame frame;
    std::vector<std::string> files;
    frame.SetFileDropHandler([&files](const std::string& file) { files.push_back(file); });
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const auto [entered, dropped] = DropOnText(frame, QString::fromLatin1(format), data);
    QCOMPARE(entered, !opened.isEmpty());
    QCOMPARE(dropped, !opened.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(files, opened.isEmpty() ? std::vector<std::string>() : std::vector<std::string>{opened.toStdString()});
  }

  // What a screen reader finds of the document: the view by its name, its
  // text, selection, caret and lines on screen.
  void screenReadersReadTheTextSelectionAndCaret() {
    CMainFrame frame;
    frame.resize(640, 480);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.View().SetText(testing_cp932::Sjis("一行目\r\n二行目です。"), CTextEncoding::kCp932);
    QAccessibleInterface* view = FindText(QAccessible::queryAccessibleInterface(&frame));
    QVERIFY(view != nullptr);
    QCOMPARE(view->text(QAccessible::Name), Utf8("本文"));
    QCOMPARE(view->role(), QAccessible::EditableText);
    QVERIFY(view->state().readOnly);
    QVERIFY(view->state().multiLine);
    QAccessibleTextInterface* text = view->textInterface();
    const QString shown = Utf8("一行目\r\n二行目です。");
    QCOMPARE(text->characterCount(), int(shown.size()));
    QCOMPARE(text->text(0, text->characterCount()), shown);
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(1, QAccessible::LineBoundary, &start, &end), Utf8("一行目\r\n"));
    QCOMPARE(std::pair(start, end), std::pair(0, 5));
    QCOMPARE(text->textAfterOffset(1, QAccessible::LineBoundary, &start, &end), Utf8("二行目です。"));
    QCOMPARE(text->textBeforeOffset(6, QAccessible::LineBoundary, &start, &end), Utf8("一行目\r\n"));

    // The caret and the selection, both ways.
    QCOMPARE(text->selectionCount(), 0);
    QCOMPARE(text->cursorPosition(), 0);
    frame.View().SelectAll();
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, int(shown.size())));
    text->setCursorPosition(5);
    QCOMPARE(text->selectionCount(), 0);
    QCOMPARE(frame.View().SelectedText(), QString());
    text->setSelection(0, 5, 8);
    QCOMPARE(frame.View().SelectedText(), Utf8("二行目"));

    // Where the characters stand.
    const QRect second = text->characterRect(6);
    QVERIFY(second.isValid());
    QVERIFY(text->characterRect(5).right() < second.left());
    QVERIFY(text->characterRect(0).bottom() < second.top());
    QCOMPARE(text->offsetAtPoint(second.center() - QPoint(second.width() / 4, 0)), 6);

    // The keys move the caret that is read. (News of the move goes out only
    // where a screen reader listens, which the offscreen platform has none.)
    frame.View().setFocus();
    text->setCursorPosition(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(text->cursorPosition(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, 1));
  }

  // However long a pass takes, the windows repaint at least ten times a
  // second meanwhile.
  void theWindowsRepaintWhileALongPassRuns() {
    CMainFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QWidget* viewport = frame.View().findChild<QAbstractScrollArea*>()->viewport();
    CEventCounter paints(viewport, QEvent::Paint);
    const std::unique_ptr<CProgressSink> progress = frame.ShowProgress();
    CSlowedPass slowed(*progress, viewport);
    std::string text(200 * CProgressSink::kPulseSpan, 'x');
    QElapsedTimer clock;
    clock.start();
    CQuipsterDoc::TransformText(text, CMode(), 2, false, false, slowed, 1);
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= 600, "200 pulses of 3 ms");
    QVERIFY2(paints.count * 1000 >= took * 10,
             qPrintable(QStringLiteral("%1 repaints in %2 ms").arg(paints.count).arg(took)));
  }

  // While a text is transformed, closing waits for the end, and nothing is
  // dropped.
  void whileATextIsTransformedClosingWaitsAndNothingIsDropped() {
    CMainFrame frame;
    frame.SetFileDropHandler([](const std::string&) {});
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto progress = frame.ShowProgress();
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), "file:///tmp/diary.txt\r\n");
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &enter);
    QVERIFY(!enter.isAccepted());
    QCloseEvent close;
    QCoreApplication::sendEvent(&frame, &close);
    QVERIFY(!close.isAccepted());
    QCoreApplication::processEvents();
    QVERIFY(frame.isVisible());
    progress.reset();  // the pass is over
    QTRY_VERIFY(!frame.isVisible());
  }

  // A drop is opened once the event loop runs again; should a pass have
  // begun by then, the open waits for its end instead of replacing the text
  // under it.
  void aFileDroppedJustBeforeAPassOpensAfterIt() {
    CMainFrame frame;
    std::vector<std::string> files;
    frame.SetFileDropHandler([&files](const std::string& file) { files.push_back(file); });
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(DropOnText(frame, QStringLiteral("text/uri-list"), "file:///tmp/diary.txt\r\n").second);
    auto progress = frame.ShowProgress();
    QTest::qWait(2 * CProgressDlg::kRepaintIntervalMs);  // runs the event loop, as the pass's pulses do
    QVERIFY(files.empty());
    progress.reset();
    QTRY_COMPARE(files, std::vector<std::string>{"/tmp/diary.txt"});
  }

  // The first window fits the screen with its frame, title bar included,
  // however small a scale factor makes the screen; as large as asked where
  // it can be, and centred.
  void theFirstWindowFitsTheScreen_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");  // the window's, without its frame
    const QSize wanted(800, 600);
    QTest::newRow("1280x900") << QRect(0, 0, 1280, 900) << wanted;
    QTest::newRow("1280x900 at scale 2") << QRect(0, 0, 640, 450) << QSize(624, 410);
    QTest::newRow("scale 2 with a panel") << QRect(0, 24, 640, 426) << QSize(624, 386);
    QTest::newRow("a second screen") << QRect(1280, 0, 1024, 768) << wanted;
    QTest::newRow("tiny") << QRect(0, 0, 10, 30) << QSize(1, 1);
  }

  void theFirstWindowFitsTheScreen() {
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    const QRect window = FirstWindowGeometry(QSize(800, 600), available);
    QCOMPARE(window.size(), size);
    const QRect framed = window.marginsAdded(kLikelyWindowFrame);
    if (size.width() > 1) {
      QVERIFY(available.contains(framed));
      QVERIFY(std::abs((framed.left() - available.left()) - (available.right() - framed.right())) <= 1);
      QVERIFY(std::abs((framed.top() - available.top()) - (available.bottom() - framed.bottom())) <= 1);
    }
    QVERIFY(window.top() >= available.top() + kLikelyWindowFrame.top());  // the title bar on screen
    QVERIFY(window.left() >= available.left() + kLikelyWindowFrame.left());
  }

  // A window manager gives a window the buttons its flags allow: a dialog of
  // a fixed size gets a close box and nothing to minimise or maximise it.
  void theDialogsHaveAFixedFrameWithACloseBoxOnly() {
    const auto check = [](Qt::WindowFlags flags, QSize minimum, QSize maximum) {
      QVERIFY(flags & Qt::CustomizeWindowHint);
      QVERIFY(flags & Qt::WindowTitleHint);
      QVERIFY(flags & Qt::WindowSystemMenuHint);
      QVERIFY(flags & Qt::WindowCloseButtonHint);
      QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
      QCOMPARE(minimum, maximum);
    };
    CRecordedMessages messages;
    CSettingsDlg settings(nullptr, messages);
    CProgressDlg progress(nullptr);
    CAboutDlg about(nullptr);
    for (const QWidget* dialog : std::initializer_list<const QWidget*>{&settings, &progress, &about}) {
      check(dialog->windowFlags(), dialog->minimumSize(), dialog->maximumSize());
    }

    Qt::WindowFlags boxFlags;
    QSize boxMinimum, boxMaximum(1, 1);
    QTimer::singleShot(0, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        boxFlags = box->windowFlags();
        boxMinimum = box->minimumSize();
        boxMaximum = box->maximumSize();
        box->close();
      }
    });
    CMessageBoxes boxes;
    boxes.ShowMessage("メッセージ");
    check(boxFlags, boxMinimum, boxMaximum);
  }
};

QTEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
