// Finding in the main window and going to a line, as the user does it: the
// find bar and its keys, the status bar's notes, the match selected, shown
// and read by screen readers, the other matches marked; the go-to-line
// dialog and where it leaves the caret.

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "resources/ui_texts.h"
#include "shell/commands.h"
#include "shell/find_bar.h"
#include "shell/goto_line_dlg.h"
#include "shell/main_frame.h"
#include "shell/quipster_view.h"
#include "testing/accessible_text.h"
#include "testing/cp932.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// A main window shown, with `text` in `encoding` in its view.
class CShownFrame {
 public:
  CShownFrame(const std::string& text, CTextEncoding encoding, QSize size = QSize(640, 480)) {
    frame.resize(size);
    frame.show();
    if (!QTest::qWaitForWindowActive(&frame)) qWarning("the window is not active");
    frame.View().SetText(text, encoding);
    frame.View().setFocus();
  }

  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
  // The selection's start and end, as a screen reader reads them (the
  // caret at the end).
  std::pair<int, int> Selection() {
    QAccessibleTextInterface* const text = TextOf(frame.View());
    if (text == nullptr || text->selectionCount() != 1) return {-1, -1};
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    if (text->cursorPosition() != end) return {-2, -2};
    return {start, end};
  }
  QString Note() const { return frame.statusBar()->currentMessage(); }
  // Where the view shows `offset`, on its viewport; null where not shown.
  QRect Shown(int offset) {
    QWidget* const viewport = frame.View().findChild<QAbstractScrollArea*>()->viewport();
    const QRect rect = TextOf(frame.View())->characterRect(offset);
    const QRect local(viewport->mapFromGlobal(rect.topLeft()), rect.size());
    return viewport->rect().contains(local) ? local : QRect();
  }

  CMainFrame frame;
};

}  // namespace

class FindTest : public QObject {
  Q_OBJECT

 private slots:
  void theFindBarFindsRoundTheTextInEitherEncoding_data();
  void theFindBarFindsRoundTheTextInEitherEncoding();
  void aMatchAcrossAWrappedLineIsShownAndTheOthersMarked();
  void aLongSearchLeavesTheWindowWorking();
  void goToLineGoesToTheStartOfALineAtTheTop_data();
  void goToLineGoesToTheStartOfALineAtTheTop();
};

void FindTest::theFindBarFindsRoundTheTextInEitherEncoding_data() {
  QTest::addColumn<bool>("utf8");
  QTest::newRow("Shift_JIS") << false;
  QTest::newRow("UTF-8") << true;
}

void FindTest::theFindBarFindsRoundTheTextInEitherEncoding() {
  QFETCH(bool, utf8);
  const QString text = Utf8("一行目 Quip\r\n二行目 quip QUIP\r\n三行目 ｑｕｉｐ Ｑｕｉｐ\r\n");
  const std::string bytes = text.toStdString();
  CShownFrame shown(utf8 ? bytes : testing_cp932::Sjis(bytes), utf8 ? CTextEncoding::kUtf8 : CTextEncoding::kCp932);
  CFindBar& bar = shown.frame.FindBar();
  const auto at = [&text](const char* match) {
    const int start = int(text.indexOf(Utf8(match)));
    return std::pair(start, start + int(Utf8(match).size()));
  };

  // F3 before anything was looked for opens the bar, as Ctrl+F does; Esc
  // closes it and the keys go to the text again.
  shown.Press(Qt::Key_F3);
  QVERIFY(bar.isVisible());
  QCOMPARE(QApplication::focusWidget(), bar.PatternEdit());
  QVERIFY(!bar.NextButton()->isEnabled() && !bar.PreviousButton()->isEnabled());
  shown.Press(Qt::Key_Escape);
  QVERIFY(!bar.isVisible());
  QVERIFY(shown.frame.View().isAncestorOf(QApplication::focusWidget()));

  shown.Press(Qt::Key_F, Qt::ControlModifier);
  QVERIFY(bar.isVisible());
  QTest::keyClicks(bar.PatternEdit(), QStringLiteral("quip"));
  QVERIFY(bar.NextButton()->isEnabled() && bar.PreviousButton()->isEnabled());
  shown.Press(Qt::Key_Return);
  QCOMPARE(shown.Selection(), at("Quip"));
  QCOMPARE(shown.Note(), QString());
  // Either case, in order, round the end and back.
  for (const char* match : {"quip", "QUIP"}) {
    shown.Press(Qt::Key_F3);
    QCOMPARE(shown.Selection(), at(match));
  }
  shown.Press(Qt::Key_F3);
  QCOMPARE(shown.Selection(), at("Quip"));
  QCOMPARE(shown.Note(), Utf8(ui::kFindWrappedToStartNote));
  shown.Press(Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(shown.Selection(), at("QUIP"));
  QCOMPARE(shown.Note(), Utf8(ui::kFindWrappedToEndNote));
  bar.PreviousButton()->click();
  QCOMPARE(shown.Selection(), at("quip"));
  QCOMPARE(shown.Note(), QString());
  QCOMPARE(shown.frame.View().SelectedText(), QStringLiteral("quip"));

  // Full-width letters in either case too, then as typed; from the bar's
  // buttons and its Shift+Enter.
  bar.PatternEdit()->setText(Utf8("ｑｕｉｐ"));
  shown.Press(Qt::Key_Return);
  QCOMPARE(shown.Selection(), at("ｑｕｉｐ"));
  shown.Press(Qt::Key_F3);
  QCOMPARE(shown.Selection(), at("Ｑｕｉｐ"));
  QTest::mouseClick(bar.MatchCaseBox(), Qt::LeftButton);
  QVERIFY(bar.MatchCase());
  bar.NextButton()->click();
  QCOMPARE(shown.Selection(), at("ｑｕｉｐ"));
  QCOMPARE(shown.Note(), Utf8(ui::kFindWrappedToStartNote));
  bar.PatternEdit()->setText(QStringLiteral("quip"));
  bar.PatternEdit()->setFocus();
  shown.Press(Qt::Key_Return, Qt::ShiftModifier);
  QCOMPARE(shown.Selection(), at("quip"));

  // Nothing found: the selection stays, the status bar says what was not.
  bar.PatternEdit()->setText(Utf8("ｸｲｯﾌﾟ"));
  shown.Press(Qt::Key_Return);
  QCOMPARE(shown.Selection(), at("quip"));
  QCOMPARE(shown.Note(), Utf8("見つかりません: ｸｲｯﾌﾟ"));
  bar.CloseButton()->click();
  QVERIFY(!bar.isVisible());
  QCOMPARE(shown.Note(), QString());
  QVERIFY(shown.frame.View().isAncestorOf(QApplication::focusWidget()));

  // With the bar closed F3 goes on finding what it held; Ctrl+F opens it
  // again on the selection, which is what the user most likely looks for.
  bar.PatternEdit()->setText(QStringLiteral("QUIP"));
  shown.Press(Qt::Key_F3);
  QCOMPARE(shown.Selection(), at("QUIP"));
  QVERIFY(!bar.isVisible());
  shown.Press(Qt::Key_F, Qt::ControlModifier);
  QCOMPARE(bar.Pattern(), QStringLiteral("QUIP"));
  QCOMPARE(bar.PatternEdit()->selectedText(), QStringLiteral("QUIP"));
}

// A match that the line's wrapping cuts in two is selected whole and
// scrolled into view from its start to its end, going down the text and
// up; another one on screen is marked, on both of its lines, until the bar
// closes.
void FindTest::aMatchAcrossAWrappedLineIsShownAndTheOthersMarked() {
  QString paragraph;
  for (int i = 0; i < 30; ++i) paragraph += QStringLiteral("%1 ").arg(i, 4, 10, QLatin1Char('0'));
  paragraph += u'\n';
  const QString text = paragraph + paragraph + QStringLiteral("line\n").repeated(200) + paragraph;
  CShownFrame shown(text.toStdString(), CTextEncoding::kUtf8, QSize(400, 600));
  shown.Press(Qt::Key_F, Qt::ControlModifier);  // first, as the bar may widen the window
  QAccessibleTextInterface* const reader = TextOf(shown.frame.View());
  QVERIFY(reader != nullptr);
  int lineStart = -1;
  int wrapAt = -1;
  reader->textAtOffset(0, QAccessible::LineBoundary, &lineStart, &wrapAt);
  QVERIFY2(wrapAt > 5 && wrapAt < paragraph.size() - 1, "the paragraph wraps");
  const QString pattern = text.mid(wrapAt - 4, 7);  // "00nn 00" or so, once in each paragraph
  QCOMPARE(text.count(pattern), qsizetype{3});
  std::vector<int> matches;
  for (qsizetype at = text.indexOf(pattern); at >= 0; at = text.indexOf(pattern, at + 1)) matches.push_back(int(at));
  // Wholly on screen, on two lines.
  const auto shownWhole = [&](int start) {
    const QRect head = shown.Shown(start);
    const QRect tail = shown.Shown(start + 6);
    return !head.isNull() && !tail.isNull() && head.top() < tail.top();
  };

  QTest::keyClicks(shown.frame.FindBar().PatternEdit(), pattern);
  shown.Press(Qt::Key_Return);
  QCOMPARE(shown.Selection(), std::pair(matches[0], matches[0] + 7));
  QVERIFY(shownWhole(matches[0]));
  shown.Press(Qt::Key_F3);
  shown.Press(Qt::Key_F3);
  QCOMPARE(shown.Selection(), std::pair(matches[2], matches[2] + 7));
  QVERIFY(shownWhole(matches[2]));
  QVERIFY(shown.Shown(matches[0]).isNull());
  shown.Press(Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(shown.Selection(), std::pair(matches[1], matches[1] + 7));
  QVERIFY(shownWhole(matches[1]));
  shown.Press(Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(shown.Selection(), std::pair(matches[0], matches[0] + 7));

  // What sets a character's cell apart from the same cell unmarked.
  QWidget* const viewport = shown.frame.View().findChild<QAbstractScrollArea*>()->viewport();
  const auto marked = [](const QImage& image, const QImage& plain, const QRect& cell) {
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
      for (int x = cell.left(); x <= cell.right(); ++x) {
        if (image.pixel(x, y) != plain.pixel(x, y)) return true;
      }
    }
    return false;
  };
  const QImage marks = viewport->grab().toImage();
  shown.frame.FindBar().Close();
  const QImage plain = viewport->grab().toImage();
  QVERIFY(shownWhole(matches[1]));
  QVERIFY(marked(marks, plain, shown.Shown(matches[1])));
  QVERIFY(marked(marks, plain, shown.Shown(matches[1] + 6)));
  QVERIFY(!marked(marks, plain, shown.Shown(matches[1] + 8)));
}

// A search far into a long text, which decodes as it is shown, goes on a
// slice at a time: the call returns at once, and the match comes later,
// scrolled into view.
void FindTest::aLongSearchLeavesTheWindowWorking() {
  CQuipsterView view;
  std::string text;
  while (text.size() < 8 << 20) text += std::string(79, 'x') + '\n';
  text += "needle";
  view.SetText(text, CTextEncoding::kCp932);
  view.resize(400, 300);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  QSignalSpy done(&view, &CQuipsterView::FindDone);
  view.Find(QStringLiteral("NEEDLE"), false, false);
  QVERIFY(view.IsSearching());
  QCOMPARE(done.count(), 0);

  QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
  QCOMPARE(done.takeFirst(), (QVariantList{true, false}));
  QCOMPARE(view.SelectedText(), QStringLiteral("needle"));
  // And shown, megabytes past the lines there were when the search began.
  QAccessibleTextInterface* const reader = TextOf(view);
  QVERIFY(reader != nullptr);
  QVERIFY(!reader->characterRect(reader->cursorPosition() - 1).isNull());
}

void FindTest::goToLineGoesToTheStartOfALineAtTheTop_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("line");  // where it goes, from 1
  QTest::newRow("the first") << "1" << 1;
  QTest::newRow("after one wrapped") << "151" << 151;
  QTest::newRow("the last") << "301" << 301;
  QTest::newRow("beyond the last") << "999" << 301;
  QTest::newRow("none") << "0" << 1;
}

// Lines by their line ends, whichever they are, not as wrapped: 300 ends, so
// 301 lines, the last empty.
void FindTest::goToLineGoesToTheStartOfALineAtTheTop() {
  QFETCH(QString, typed);
  QFETCH(int, line);
  const char* const ends[] = {"\r\n", "\n", "\r"};
  std::string text;
  std::vector<int> starts{0};
  for (int i = 1; i <= 300; ++i) {
    text += std::string(i == 150 ? 500 : 10, 'x') + ends[i % 3];
    starts.push_back(int(QString::fromStdString(text).size()));
  }
  CShownFrame shown(text, CTextEncoding::kCp932);
  CQuipsterView& view = shown.frame.View();
  QCOMPARE(view.LineCount(), 301);
  view.GoToLine(3);
  QCOMPARE(view.CaretLine(), 3);

  QString caption;
  std::pair<int, int> range;
  int proposed = 0;
  QStringList buttons;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CGoToLineDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    caption = dialog->windowTitle();
    range = {dialog->LineBox()->minimum(), dialog->LineBox()->maximum()};
    proposed = dialog->LineBox()->value();
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) buttons << button->text();
    dialog->activateWindow();  // which the offscreen platform leaves to the program
    if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; })) return dialog->reject();
    QTest::keyClicks(QApplication::focusWidget(), typed);  // replacing the line proposed, all selected
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (dialog->isVisible()) dialog->reject();
  });
  shown.Press(Qt::Key_G, Qt::ControlModifier);
  QCOMPARE(caption, Utf8("行へ移動"));
  QCOMPARE(buttons, (QStringList{QStringLiteral("OK"), Utf8("ｷｬﾝｾﾙ")}));
  QCOMPARE(range, std::pair(1, 301));
  QCOMPARE(proposed, 3);
  QCOMPARE(view.CaretLine(), line);
  QCOMPARE(TextOf(view)->cursorPosition(), starts[std::size_t(line - 1)]);
  if (line < 280) QCOMPARE(view.Place(), (CTextView::CPlace{std::size_t(line - 1), 0}));  // the end is at the bottom
  QVERIFY(view.CanSelectAll() && shown.frame.Action(ui::ID_EDIT_GOTO_LINE)->isEnabled());
}

QTEST_MAIN(FindTest)
#include "find_test.moc"
