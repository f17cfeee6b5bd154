// The zoom as a person meets it, on the offscreen platform: its steps and
// limits, the keys and the wheel, the note in the status bar, the font it
// shows (never the one chosen, nor the one printed), and the places in the
// text it keeps.

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <string>

#include "shell/commands.h"
#include "shell/main_frame.h"
#include "shell/print_commands.h"
#include "shell/quipster_app.h"
#include "shell/quipster_view.h"
#include "testing/fakes.h"
#include "testing/own_profile_main.h"

namespace {

// A font's size in the unit it is given in.
qreal SizeOf(const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize(); }

void ChooseFont(CQuipsterView& view, const QFont& font) {
  view.SetFontChooser([font](const QFont&, QWidget*) { return std::optional<QFont>(font); });
  view.OnFont();
}

QFont PointFont(qreal points) {
  QFont font(QStringLiteral("IPAGothic"));
  font.setPointSizeF(points);
  return font;
}

QFont PixelFont(int pixels) {
  QFont font(QStringLiteral("IPAMincho"));
  font.setPixelSize(pixels);
  return font;
}

// The zoom's commands by the letters the cases spell them with.
ui::Command ZoomCommand(QChar letter) {
  if (letter == u'+') return ui::ID_VIEW_ZOOM_IN;
  if (letter == u'-') return ui::ID_VIEW_ZOOM_OUT;
  return ui::ID_VIEW_ZOOM_RESET;
}

// The main window shown, its view with the focus.
class CShownFrame {
 public:
  CShownFrame() {
    frame.show();
    frame.activateWindow();
    if (!QTest::qWaitForWindowActive(&frame)) qWarning("the window was not activated");
    frame.View().setFocus();
  }

  void Run(ui::Command command) { frame.Action(command)->trigger(); }
  QAbstractScrollArea& Area() { return *frame.View().findChild<QAbstractScrollArea*>(); }
  // The wheel turned by `delta` (a notch is 120) over the text.
  void Wheel(int delta, Qt::KeyboardModifiers modifiers) {
    QWidget* const viewport = Area().viewport();
    const QPointF at(20, 20);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
  }
  QString Note() { return frame.statusBar()->currentMessage(); }

  CMainFrame frame;
};

// The text as pdftotext lays it out with -bbox: each page and each word's
// box; empty when it cannot be read.
QString PrintedLayout(const QString& pdf) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return QString();
  QStringList boxes;
  for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    if (line.contains(QStringLiteral("<page")) || line.contains(QStringLiteral("<word"))) boxes << line.trimmed();
  }
  return boxes.join(QLatin1Char('\n'));
}

}  // namespace

class ZoomTest : public QObject {
  Q_OBJECT

 private slots:
  // The commands from 100 %, in a font of points and one of pixels: steps of
  // 10 % that stop at 50 % and 400 %; 元の大きさ brings back the chosen font
  // itself. The chosen font stays as it was throughout.
  void stepsStopAtTheLimitsAndTheResetBringsBackTheFont_data() {
    QTest::addColumn<QFont>("chosen");
    QTest::addColumn<QString>("commands");  // + 拡大, - 縮小, 0 元の大きさ
    QTest::addColumn<int>("percent");
    QTest::addColumn<qreal>("size");
    QTest::newRow("one step in, points") << PointFont(10) << "+" << 110 << qreal{11};
    QTest::newRow("one step in, pixels, rounded") << PixelFont(16) << "+" << 110 << qreal{18};
    QTest::newRow("in and out") << PointFont(10) << "+++-" << 120 << qreal{12};
    QTest::newRow("past the top") << PixelFont(16) << QString(31, QLatin1Char('+')) << 400 << qreal{64};
    QTest::newRow("past the bottom") << PointFont(10) << "------" << 50 << qreal{5};
    QTest::newRow("past the bottom and in") << PixelFont(16) << "------+" << 60 << qreal{10};
    QTest::newRow("back") << PointFont(10) << "+++0" << 100 << qreal{10};
    QTest::newRow("back from the bottom") << PixelFont(16) << "------0" << 100 << qreal{16};
  }
  void stepsStopAtTheLimitsAndTheResetBringsBackTheFont() {
    QFETCH(QFont, chosen);
    QFETCH(QString, commands);
    QFETCH(int, percent);
    QFETCH(qreal, size);
    CMainFrame frame;
    CQuipsterView& view = frame.View();
    ChooseFont(view, chosen);
    for (const QChar letter : commands) frame.Action(ZoomCommand(letter))->trigger();
    QCOMPARE(view.Zoom(), percent);
    QCOMPARE(SizeOf(view.font()), size);
    QCOMPARE(view.font().family(), chosen.family());
    if (percent == 100) QCOMPARE(view.font(), chosen);
    QCOMPARE(view.ChosenFont(), std::optional<QFont>(chosen));
    QCOMPARE(view.FontRecord(), chosen);
  }

  // Before a font is chosen the toolkit's is zoomed, and at 100 % it is the
  // toolkit's again. A font chosen while zoomed shows at its own size.
  void theToolkitsFontZoomsUntilAFontIsChosenWhichShowsAt100() {
    CMainFrame frame;
    CQuipsterView& view = frame.View();
    const QFont toolkit = view.font();
    view.ZoomIn();
    view.ZoomIn();
    QCOMPARE(SizeOf(view.font()), SizeOf(toolkit) * 1.2);
    QCOMPARE(view.ChosenFont(), std::nullopt);
    view.ResetZoom();
    QCOMPARE(view.font(), QFont());

    view.ZoomOut();
    ChooseFont(view, PointFont(14));
    QCOMPARE(view.Zoom(), 100);
    QCOMPARE(view.font(), PointFont(14));
  }

  // The menu's keys, Ctrl+= as Ctrl++ for keyboards with + on a shifted
  // key, and Ctrl with the wheel a step a notch, however finely it turns;
  // the wheel alone scrolls. From 120 %, so that a reset shows.
  void theKeysAndTheWheelZoom_data() {
    QTest::addColumn<int>("key");           // 0: the wheel
    QTest::addColumn<QList<int>>("wheel");  // its turns, in eighths of a degree
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("percent");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl++") << int{Qt::Key_Plus} << QList<int>() << ctrl << 130;
    QTest::newRow("Ctrl+=") << int{Qt::Key_Equal} << QList<int>() << ctrl << 130;
    QTest::newRow("Ctrl+-") << int{Qt::Key_Minus} << QList<int>() << ctrl << 110;
    QTest::newRow("Ctrl+0") << int{Qt::Key_0} << QList<int>() << ctrl << 100;
    QTest::newRow("a notch up") << 0 << QList<int>{120} << ctrl << 130;
    QTest::newRow("two notches down") << 0 << QList<int>{-240} << ctrl << 100;
    QTest::newRow("a notch in thirds") << 0 << QList<int>{40, 40, 40} << ctrl << 130;
    QTest::newRow("less than a notch") << 0 << QList<int>{60, 50} << ctrl << 120;
    QTest::newRow("without Ctrl") << 0 << QList<int>{-240} << int{Qt::NoModifier} << 120;
  }
  void theKeysAndTheWheelZoom() {
    QFETCH(int, key);
    QFETCH(QList<int>, wheel);
    QFETCH(int, modifiers);
    QFETCH(int, percent);
    CShownFrame shown;
    std::string lines;
    for (int line = 0; line < 300; ++line) lines += "line " + std::to_string(line) + "\r\n";
    shown.frame.View().SetText(lines, CTextEncoding::kCp932);
    shown.Run(ui::ID_VIEW_ZOOM_IN);
    shown.Run(ui::ID_VIEW_ZOOM_IN);
    const auto mods = static_cast<Qt::KeyboardModifiers>(modifiers);
    if (key != 0) {
      QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    } else {
      for (const int delta : wheel) shown.Wheel(delta, mods);
    }
    QCOMPARE(shown.frame.View().Zoom(), percent);
    const bool scrolled = shown.Area().verticalScrollBar()->value() > 0;
    QCOMPARE(scrolled, mods == Qt::NoModifier);
  }

  // Each zoom, at a limit too, shows in the status bar for a moment.
  void theStatusBarShowsTheZoomForAMoment() {
    CShownFrame shown;
    shown.Run(ui::ID_VIEW_ZOOM_IN);
    QCOMPARE(shown.Note(), QString::fromUtf8("表示倍率 110%"));
    for (int step = 0; step < 8; ++step) shown.Run(ui::ID_VIEW_ZOOM_OUT);
    QCOMPARE(shown.Note(), QString::fromUtf8("表示倍率 50%"));
    QTRY_VERIFY_WITH_TIMEOUT(shown.Note().isEmpty(), CMainFrame::kZoomNoteMs + 2000);
  }

  // Zooming in and out again brings back the line at the top, in the middle
  // of a wrapped paragraph too, and leaves the caret where it was in the
  // text; a zoom on its own keeps the top line's text at the top.
  void theTopLineAndTheCaretKeepTheirPlaces() {
    CShownFrame shown;
    shown.frame.resize(500, 400);
    CQuipsterView& view = shown.frame.View();
    std::string text;
    for (int paragraph = 0; paragraph < 80; ++paragraph) {
      for (int word = 0; word < 40; ++word) text += "p" + std::to_string(paragraph) + "w" + std::to_string(word) + " ";
      text += "\r\n";
    }
    view.SetText(text, CTextEncoding::kCp932);
    using Place = CTextView::CPlace;
    view.ShowPlace(Place{30, 3});
    const Place top = view.Place();
    QCOMPARE(top, (Place{30, 3}));
    QWidget* const keys = QApplication::focusWidget();
    QTest::keyClick(keys, Qt::Key_Down);
    QTest::keyClick(keys, Qt::Key_Right, Qt::ControlModifier);
    // What follows the caret, which names its place.
    const auto afterCaret = [&view, keys] {
      QTest::keySequence(keys, QKeySequence::SelectNextWord);
      const QString word = view.SelectedText();
      QTest::keyClick(keys, Qt::Key_Left);  // back to the selection's start
      return word;
    };
    const QString caret = afterCaret();
    QVERIFY(caret.startsWith(QStringLiteral("p30w")));

    for (const int steps : {1, 3, 6}) {
      for (int step = 0; step < steps; ++step) shown.Run(ui::ID_VIEW_ZOOM_IN);
      QCOMPARE(view.Place().line, top.line);
      for (int step = 0; step < steps; ++step) shown.Run(ui::ID_VIEW_ZOOM_OUT);
      QCOMPARE(view.Place(), top);
      QCOMPARE(afterCaret(), caret);
    }
    for (int step = 0; step < 5; ++step) shown.Run(ui::ID_VIEW_ZOOM_OUT);
    QCOMPARE(view.Place().line, top.line);
    shown.Run(ui::ID_VIEW_ZOOM_RESET);
    QCOMPARE(view.Place(), top);
  }

  // What is printed, pages and every word's place, is the same at any zoom:
  // the chosen font's.
  void printingIsTheSameAtAnyZoom() {
    CRecordedMessages messages;
    CQuipsterApp app(&messages);
    QVERIFY(app.InitInstance({}));
    CQuipsterView& view = app.MainFrame()->View();
    std::string text;
    for (int line = 0; line < 120; ++line) text += "line " + std::to_string(line) + " of the text\r\n";
    view.SetText(text, CTextEncoding::kCp932);
    ChooseFont(view, PointFont(12));
    const QTemporaryDir dir;
    const auto printed = [&app, &dir](const QString& name) {
      QPrinter& printer = app.Print()->Printer();
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(dir.filePath(name));
      if (!app.Print()->PrintDirect("")) return QString();
      return PrintedLayout(dir.filePath(name));
    };
    const QString atFirst = printed(QStringLiteral("100.pdf"));
    QVERIFY(atFirst.contains(QStringLiteral(">119</word>")));
    for (int step = 0; step < 10; ++step) app.MainFrame()->Action(ui::ID_VIEW_ZOOM_IN)->trigger();
    QCOMPARE(printed(QStringLiteral("200.pdf")), atFirst);
    for (int step = 0; step < 15; ++step) app.MainFrame()->Action(ui::ID_VIEW_ZOOM_OUT)->trigger();
    QCOMPARE(printed(QStringLiteral("50.pdf")), atFirst);
    app.ExitInstance();
  }
};

int main(int argc, char** argv) { return RunWithOwnProfile<ZoomTest>(argc, argv); }
#include "zoom_test.moc"
