// Printing to PDF, read back with poppler's tools: the pages, the text in
// order, wrapping at the printable width, the font rule, the margins, header
// and footer, and what the print dialog and the preview show of the document.

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>

#include "shell/print_commands.h"
#include "shell/print_setup_dlg.h"
#include "shell/text_printer.h"
#include "testing/fakes.h"
#include "testing/known_font.h"

namespace {

// What a command prints, or an empty string when it cannot run.
QString Run(const QString& program, const QStringList& arguments) {
  // Waits at most 30 seconds. A program that is missing, too slow or ends with a nonzero code
  // gives an empty string, so callers see the failure as absent text and their comparisons fail.
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// "595 x 420" of pdfinfo's "Page size:" line.
QString PdfPageSize(const QString& pdf) {
  // Without a match captured(1) is empty, so a failed pdfinfo run shows up as a mismatch with the
  // expected size.
  const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s*([0-9.]+ x [0-9.]+)"))
                                           .match(Run(QStringLiteral("pdfinfo"), {pdf}));
  return size.captured(1);
}

// Takes the number after the six characters of "Pages:". The -1 for a missing line, which is also
// what an empty pdfinfo output leads to, can't equal a real page count.
int PdfPages(const QString& pdf) {
  const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
  for (const QString& line : info.split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
  }
  return -1;
}

QString PdfText(const QString& pdf) {
  // The last "-" sends the text to standard output, where Run reads it, instead of to a file
  // beside the PDF.
  return Run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

// A page as pdftotext -bbox sees it: its size and its words' boxes, in
// points from the top left corner.
struct CPdfPage {
  QSizeF size;
  std::vector<std::pair<QString, QRectF>> words;

  // The words of the topmost or the bottommost line, joined by spaces.
  QString TopLine() const { return LineAt(true); }
  QString BottomLine() const { return LineAt(false); }

 private:
  // Works in two passes: the first finds the outermost word edge, the second joins the words whose
  // edge lies within 2 points of it. With tops at 56.7, 57.5 and 80, the first two form the top
  // line. The words keep the order pdftotext gave them, and a page without words gives an empty
  // string.
  QString LineAt(bool top) const {
    // Starts from the opposite side of the page, so the first word already moves the edge.
    qreal edge = top ? size.height() : 0;
    for (const auto& [text, box] : words) edge = top ? std::min(edge, box.top()) : std::max(edge, box.bottom());
    QStringList line;
    for (const auto& [text, box] : words) {
      if (std::abs((top ? box.top() : box.bottom()) - edge) < 2) line << text;
    }
    return line.join(QLatin1Char(' '));
  }
};

// Reads the bounding box output in document order: a page tag opens a new entry and each word tag
// after it goes to the newest one. If pdftotext fails, the result has no pages.
std::vector<CPdfPage> PdfPagesWithWords(const QString& pdf) {
  const QString html = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                          QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  // One pattern with two alternatives: groups 1 and 2 are filled by a page tag, groups 3 to 7 by a
  // word tag. It is static so that it is compiled once.
  static const QRegularExpression tag(QStringLiteral(
      "<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
      "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
  std::vector<CPdfPage> pages;
  for (const QRegularExpressionMatch& match : tag.globalMatch(html)) {
    const auto number = [&match](int i) { return match.captured(i).toDouble(); };
    // Group 1 is empty for a word tag, which is how the two kinds of match are told apart.
    if (!match.captured(1).isEmpty()) {
      pages.push_back({QSizeF(number(1), number(2)), {}});
    } else if (!pages.empty()) {
      // Built from two corners, since the tag gives minimum and maximum coordinates and not a
      // width and height.
      const QRectF box(QPointF(number(3), number(4)), QPointF(number(5), number(6)));
      pages.back().words.emplace_back(match.captured(7), box);
    }
  }
  return pages;
}

// A point is 1/72 inch and an inch is 25.4 mm, so a margin of 20 mm comes to about 56.7 points.
constexpr double kPointsPerMm = 72 / 25.4;

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table of
// rows for the test of the same name, which then runs once per row and reads the row with QFETCH.
class PrintTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A failure or a skip in initTestCase keeps the other tests from running. Missing poppler
    // tools count as a failure, missing fonts as a skip.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "poppler-utils reads the printed pages back (scripts/setup-debian installs it)");
    // The pages are read back as text, in the fonts the system has for it.
    if (!KnownFontInstalled()) QSKIP(QUIPSTER_IPA_GOTHIC_MISSING);
    if (!FontInstalled("IPAMincho")) QSKIP(QUIPSTER_IPA_MINCHO_MISSING);
  }

  void pagesFollowOneAnotherWithTheTextInOrder() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QStringList lines;
    // The number makes each line unique, and the space after it keeps "行1 " from matching inside
    // "行10 ".
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("行%1 今日は晴れです。").arg(i);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const int pages = CTextPrinter(lines.join(QStringLiteral("\r\n")), QFont()).Print(printer);
    QVERIFY(pages >= 2);
    // The count that Print returns has to agree with the pages really in the file.
    QCOMPARE(PdfPages(pdf), pages);
    const QString text = PdfText(pdf);
    // Each search starts where the previous line ended, so a line that is present but out of order
    // is not found and fails the test.
    qsizetype at = 0;
    for (const QString& line : lines) {
      const qsizetype found = text.indexOf(line, at);
      QVERIFY2(found >= 0, qPrintable(line));
      at = found + line.size();
    }
  }

  void longLinesWrapAtThePrintableWidth() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wrap.pdf"));
    QString japanese;
    // 60 times 5 characters gives one paragraph of 300 without a space, so the wrapping can't rely
    // on word gaps.
    for (int i = 0; i < 60; ++i) japanese += QStringLiteral("あいうえお");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QCOMPARE(CTextPrinter(japanese, QFont()).Print(printer), 1);
    QStringList printed = PdfText(pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdftotext ends a page with a form feed, which stays behind as an entry of its own and would
    // otherwise be taken for the last line.
    printed.removeAll(QStringLiteral("\f"));
    // Spaces are removed first, so "1 / 1" compares as "1/1". takeLast also drops the footer from
    // the list, leaving the body lines for the checks below.
    QCOMPARE(printed.takeLast().remove(QLatin1Char(' ')), QStringLiteral("1/1"));  // the footer
    QVERIFY2(printed.size() >= 3, "one paragraph of 300 characters takes several lines");
    QString joined;
    // Putting the lines back together must give the source exactly, which shows that no character
    // was lost or doubled at a line break. No title was passed, so a header line would also make
    // this fail.
    for (const QString& line : printed) joined += line.trimmed();
    QCOMPARE(joined, japanese);
  }

  void pagesKeepTheirMarginsAndShowTitleAndPageNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QPageLayout>("layout");
    // The margin expected on the page, which is the largest of three: 20 mm, the layout's own
    // margins and the printer's least margins. Margins of 3.5 mm give 20, a printer that needs 25
    // gives 25, and margins set to 30 give 30.
    QTest::addColumn<double>("marginMm");
    QTest::addColumn<bool>("severalPages");

    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("行%1 今日は晴れです。").arg(i);
    lines << QString(200, QLatin1Char('w'));  // wraps, with nowhere to break
    const QString text = lines.join(QStringLiteral("\r\n"));
    QFont mincho(QStringLiteral("IPAMincho"));
    mincho.setPointSize(14);
    // Far below 20 mm, so the rows using it show that the text does not simply follow the layout's
    // margins.
    const QMarginsF narrow(3.5, 3.5, 3.5, 3.5);
    const auto layout = [](QPageSize::PageSizeId paper, QPageLayout::Orientation orientation, QMarginsF margins,
                           QMarginsF least) {
      // The last argument is the least margin the printer allows, in millimetres like the others.
      // An empty QMarginsF means no such limit.
      return QPageLayout(QPageSize(paper), orientation, margins, QPageLayout::Millimeter, least);
    };
    QTest::newRow("A4, the printer's font") << text << QFont() << QString::fromUtf8("日記.txt")
                                           << layout(QPageSize::A4, QPageLayout::Portrait, narrow, QMarginsF()) << 20.0
                                           << true;
    QTest::newRow("A5 lying, a chosen font") << text << mincho << QString::fromUtf8("無題")
                                             << layout(QPageSize::A5, QPageLayout::Landscape, narrow, QMarginsF())
                                             << 20.0 << true;
    // Drawn on the whole paper, yet not closer to its edge than the printer can.
    QPageLayout wholePaper = layout(QPageSize::A4, QPageLayout::Portrait, narrow, QMarginsF(25, 25, 25, 25));
    wholePaper.setMode(QPageLayout::FullPageMode);
    QTest::newRow("a printer that keeps 25 mm") << text << QFont() << QString::fromUtf8("日記.txt") << wholePaper
                                                << 25.0 << true;
    QTest::newRow("margins set wider") << text << QFont() << QString::fromUtf8("日記.txt")
                                       << layout(QPageSize::A4, QPageLayout::Portrait, QMarginsF(30, 30, 30, 30),
                                                 QMarginsF())
                                       << 30.0 << true;
    // Printing nothing still gives one page with title and page number, so the checks on header,
    // footer and left edge hold for this row too.
    QTest::newRow("empty text") << QString() << QFont() << QString::fromUtf8("無題")
                                << layout(QPageSize::A4, QPageLayout::Portrait, narrow, QMarginsF()) << 20.0 << false;
  }

  void pagesKeepTheirMarginsAndShowTitleAndPageNumbers() {
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(QString, title);
    QFETCH(QPageLayout, layout);
    QFETCH(double, marginMm);
    QFETCH(bool, severalPages);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(printer.setPageLayout(layout));
    // Makes sure the printer took over the least margins from the layout. The 25 mm row depends on
    // them and would otherwise test a different printer.
    QCOMPARE(printer.pageLayout().minimumMargins(), layout.minimumMargins());

    const int pages = CTextPrinter(text, font, title).Print(printer);
    QVERIFY(severalPages ? pages >= 2 : pages == 1);
    const std::vector<CPdfPage> printed = PdfPagesWithWords(pdf);
    // The cast avoids comparing a size_t with an int, which QCOMPARE does not accept as the same
    // type.
    QCOMPARE(static_cast<int>(printed.size()), pages);
    const double margin = marginMm * kPointsPerMm;
    const double slack = 1;  // points: glyph boxes against line boxes
    for (const CPdfPage& page : printed) {
      // The page less its margin on all four sides. A4 is 595 points wide, so with 20 mm the text
      // may run from about 56.7 to 538.3.
      const QRectF inside = QRectF(QPointF(0, 0), page.size).adjusted(margin, margin, -margin, -margin);
      // Begins at the right edge of the paper, so a page without words fails the check on the left
      // margin below.
      double left = page.size.width();
      for (const auto& [word, box] : page.words) {
        QVERIFY2(inside.adjusted(-slack, -slack, slack, slack).contains(box), qPrintable(word));
        left = std::min(left, box.left());
      }
      // The check above catches text outside the margin; this one catches a margin that is too
      // wide, as at least one word must begin right at it.
      QVERIFY2(left < margin + slack, "the margin, not more");
      QCOMPARE(page.TopLine(), title);
    }
    const QString count = QString::number(pages);
    // The first and last page are enough to show that numbering starts at 1 and ends at the total:
    // with 4 pages, "1 / 4" and "4 / 4".
    QCOMPARE(printed.front().BottomLine(), QStringLiteral("1 / ") + count);
    QCOMPARE(printed.back().BottomLine(), count + QStringLiteral(" / ") + count);
  }

  void aChosenFontIsTheOnePrinted() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("font.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QFont mincho(QStringLiteral("IPAMincho"));
    mincho.setPointSize(12);
    QCOMPARE(CTextPrinter(QStringLiteral("明朝で印刷"), mincho).Print(printer), 1);
    // Uses contains because pdffonts lists an embedded subset with a prefix before the font's
    // name.
    QVERIFY(Run(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("IPAMincho")));
  }

  void printingWithoutADialogGoesToThePrinterRecord() {
    QTemporaryDir dir;
    CRecordedMessages messages;
    CPrintCommands commands(nullptr, messages, [] { return QStringLiteral("印刷する文章"); },
                            [] { return std::optional<QFont>(); });
    const QString pdf = dir.filePath(QStringLiteral("direct.pdf"));
    // The commands print on the printer they hold, so pointing it at a PDF beforehand lets the
    // test read back what PrintDirect produced.
    commands.Printer().setOutputFormat(QPrinter::PdfFormat);
    commands.Printer().setOutputFileName(pdf);
    QVERIFY(commands.PrintDirect(""));
    QVERIFY(messages.texts.empty());
    QCOMPARE(PdfPages(pdf), 1);
    QVERIFY(PdfText(pdf).contains(QStringLiteral("印刷する文章")));
  }

  void withoutAnyPrinterAMessageSaysSoAndNothingIsPrinted() {
    CRecordedMessages messages;
    CPrintCommands commands(nullptr, messages, [] { return QStringLiteral("x"); },
                            [] { return std::optional<QFont>(); });
    // An empty list stands in for a machine without printers, so the result does not depend on the
    // system running the test.
    commands.SetPrinterNames([] { return QStringList(); });
    QVERIFY(!commands.PrintDirect(""));
    commands.OnFilePrint();
    commands.OnFilePrintPreview();
    commands.OnFilePrintSetup();
    // Four calls, four identical messages. No timer is set here to close a dialog, so each command
    // has to return without opening one.
    QCOMPARE(messages.texts, std::vector<std::string>(4, "ﾌﾟﾘﾝﾀがｲﾝｽﾄｰﾙされていないため、印刷できません。"));
  }

  // Printer setup chooses, and prints nothing: OK keeps the choice for the
  // printing and previews that follow, Cancel forgets it.
  void printerSetupChoosesPaperAndOrientationForWhatFollows() {
    QTemporaryDir dir;
    CRecordedMessages messages;
    CPrintCommands commands(nullptr, messages, [] { return QStringLiteral("横向きの紙"); },
                            [] { return std::optional<QFont>(); });
    commands.SetPrinterNames([] { return QStringList{QStringLiteral("事務所"), QStringLiteral("自宅")}; });
    const QString pdf = dir.filePath(QStringLiteral("setup.pdf"));
    commands.Printer().setOutputFormat(QPrinter::PdfFormat);
    commands.Printer().setOutputFileName(pdf);
    // A known starting point that differs from the A5 landscape chosen below, so a change, or its
    // absence, can be seen.
    commands.Printer().setPageSize(QPageSize(QPageSize::A4));
    commands.Printer().setPageOrientation(QPageLayout::Portrait);

    // Opens the setup dialog, makes the same choices each time and closes it with OK or Cancel, so
    // the closing button is the one difference between the two runs.
    const auto setUp = [&commands](bool ok) {
      QStringList buttons, printers;
      QString title;
      // The timer has to be set before OnFilePrintSetup, which returns after the dialog has
      // closed. It fires inside the dialog's own event loop, and the locals it captures by
      // reference are still alive then.
      QTimer::singleShot(0, [&, ok] {
        auto* dialog = qobject_cast<CPrintSetupDlg*>(QApplication::activeModalWidget());
        // If no such dialog is open, the title and lists stay empty and the comparisons after the
        // call fail.
        if (dialog == nullptr) return;
        title = dialog->windowTitle();
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) buttons << button->text();
        for (int i = 0; i < dialog->PrinterBox()->count(); ++i) printers << dialog->PrinterBox()->itemText(i);
        dialog->PaperBox()->setCurrentIndex(dialog->PaperBox()->findText(QPageSize(QPageSize::A5).name()));
        dialog->Landscape()->click();
        (ok ? dialog->accept() : dialog->reject());
      });
      commands.OnFilePrintSetup();
      QCOMPARE(title, QString::fromUtf8("ﾌﾟﾘﾝﾀの設定"));
      QCOMPARE(buttons, (QStringList{QStringLiteral("OK"), QString::fromUtf8("ｷｬﾝｾﾙ")}));
      QCOMPARE(printers, (QStringList{QString::fromUtf8("事務所"), QString::fromUtf8("自宅")}));
    };

    // Cancel comes first, while the printer is still A4 portrait. After the OK run, a choice
    // wrongly kept by Cancel would go unnoticed.
    setUp(false);
    QVERIFY(!QFile::exists(pdf));  // nothing printed
    QVERIFY(commands.Printer().pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
    QCOMPARE(commands.Printer().pageLayout().orientation(), QPageLayout::Portrait);

    setUp(true);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(commands.Printer().pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
    QCOMPARE(commands.Printer().pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(commands.Printer().outputFileName(), pdf);  // no printer chosen: still the file

    // Starts as the orientation that is not expected, so the check also fails if no preview opens.
    QPageLayout::Orientation previewed = QPageLayout::Portrait;
    QTimer::singleShot(0, [&previewed] {
      if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
        previewed = preview->findChild<QPrintPreviewWidget*>()->orientation();
        preview->reject();
      }
    });
    commands.OnFilePrintPreview();
    QCOMPARE(previewed, QPageLayout::Landscape);

    QVERIFY(commands.PrintDirect(""));
    // A5 is 148 by 210 mm, which is 419.5 by 595.3 points, rounded to 420 by 595 and swapped for
    // landscape.
    QCOMPARE(PdfPageSize(pdf), QStringLiteral("595 x 420"));  // A5 lying on its side, in points
    QVERIFY(messages.texts.empty());
  }

  // Each time it opens, the preview names the document it shows, with the
  // pages that printing gives.
  void thePreviewNamesTheDocumentAndShowsItsPages() {
    QTemporaryDir dir;
    CRecordedMessages messages;
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("行%1").arg(i);
    const QString text = lines.join(QLatin1Char('\n'));
    // Captured by reference in the title callback, so assigning it in the loop below changes what
    // the commands read the next time.
    QString title;
    CPrintCommands commands(nullptr, messages, [&text] { return text; }, [] { return std::optional<QFont>(); });
    commands.SetTitle([&title] { return title; });
    const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
    commands.Printer().setOutputFormat(QPrinter::PdfFormat);
    commands.Printer().setOutputFileName(pdf);
    // Printing first gives a file whose page count the previews are compared with. It must have
    // several pages, or a preview stuck on one page would pass.
    QVERIFY(commands.PrintDirect(""));
    QVERIFY(PdfPages(pdf) >= 2);
    // Two names one after the other show that the title is asked for again at each opening and not
    // kept from the first.
    for (const char* name : {"日記.txt", "無題"}) {
      title = QString::fromUtf8(name);
      QString shownTitle;
      int shownPages = 0;
      QTimer::singleShot(0, [&shownTitle, &shownPages] {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
          shownTitle = preview->windowTitle();
          shownPages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
          preview->reject();
        }
      });
      commands.OnFilePrintPreview();
      QCOMPARE(shownTitle, QString::fromUtf8("印刷ﾌﾟﾚﾋﾞｭｰ - ") + title);
      QCOMPARE(shownPages, PdfPages(pdf));
    }
    QVERIFY(messages.texts.empty());
  }

  void printingToAFileProposesTheDocumentsNameAsPdf_data() {
    QTest::addColumn<QString>("document");  // in the test's folder; empty for none
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("proposed");  // in the test's folder
    QTest::newRow("beside the document") << QString::fromUtf8("docs/日記.txt") << QString::fromUtf8("日記.txt")
                                         << QString::fromUtf8("docs/日記.pdf");
    QTest::newRow("untitled, in the working folder")
        << QString() << QString::fromUtf8("無題") << QString::fromUtf8("work/無題.pdf");
  }

  // The print dialog's entry for a file and its field for the name are found
  // by the names the toolkit gives them.
  void printingToAFileProposesTheDocumentsNameAsPdf() {
    QFETCH(QString, document);
    QFETCH(QString, title);
    QFETCH(QString, proposed);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("docs")) && QDir(dir.path()).mkpath(QStringLiteral("work")));
    // Restores the working folder on every way out, including a failed check that returns early.
    // Declared after dir, it runs before the temporary folder is deleted, so the process is not
    // left standing in it.
    const auto restore = qScopeGuard([folder = QDir::currentPath()] { QDir::setCurrent(folder); });
    // The working folder differs from the document's, so the first row shows that the document's
    // folder wins and the second that an untitled text falls back to this one.
    QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("work"))));
    CRecordedMessages messages;
    CPrintCommands commands(nullptr, messages, [] { return QStringLiteral("ファイルへ"); },
                            [] { return std::optional<QFont>(); });
    commands.SetPrinterNames([] { return QStringList{QStringLiteral("事務所")}; });
    commands.SetTitle([&title] { return title; });
    const QString path = document.isEmpty() ? QString() : dir.filePath(document);
    commands.SetPathName([&path] { return path; });

    // Set once the dialog and its printer list have been found, so a dialog that never appeared is
    // reported here and not as a missing file.
    bool chosen = false;
    QTimer::singleShot(0, [&chosen] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      auto* printers = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("printers")) : nullptr;
      if (printers == nullptr) return;
      printers->setCurrentIndex(printers->count() - 1);  // the file, after the printers
      chosen = true;
      // Accepted without touching the name field, so the file that results carries the name the
      // program proposed.
      dialog->accept();
    });
    commands.OnFilePrint();
    QVERIFY(chosen);
    const QString pdf = dir.filePath(proposed);
    QCOMPARE(commands.Printer().outputFileName(), pdf);
    const QString printed = PdfText(pdf);
    // The title comes from the page header, the other text from the body.
    QVERIFY(printed.contains(title));
    QVERIFY(printed.contains(QStringLiteral("ファイルへ")));
    QVERIFY(messages.texts.empty());
  }

  // Needs a print queue (scripts/start-print-queue sets one up).
  void aPrinterChosenInThePrintDialogIsTheOnePrintedOn() {
    const QStringList queues = QPrinterInfo::availablePrinterNames();
    if (queues.isEmpty()) QSKIP("no print queue");
    QTemporaryDir dir;
    const auto restore = qScopeGuard([folder = QDir::currentPath()] { QDir::setCurrent(folder); });
    // A PDF written by mistake under a relative name would land in this temporary folder, where
    // the check at the end looks for it.
    QVERIFY(QDir::setCurrent(dir.path()));
    CRecordedMessages messages;
    CPrintCommands commands(nullptr, messages, [] { return QStringLiteral("プリンタへ"); },
                            [] { return std::optional<QFont>(); });
    commands.SetTitle([] { return QString::fromUtf8("無題"); });
    bool chosen = false;
    QTimer::singleShot(0, [&chosen, &queues] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      auto* printers = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("printers")) : nullptr;
      if (printers == nullptr) return;
      printers->setCurrentIndex(printers->findText(queues.front()));
      chosen = true;
      dialog->accept();
    });
    commands.OnFilePrint();
    QVERIFY(chosen);
    // A real queue means the native format and no output file; a leftover file name would send the
    // job to disk.
    QCOMPARE(commands.Printer().outputFormat(), QPrinter::NativeFormat);
    QCOMPARE(commands.Printer().printerName(), queues.front());
    QCOMPARE(commands.Printer().outputFileName(), QString());
    QVERIFY(!QFile::exists(dir.filePath(QString::fromUtf8("無題.pdf"))));
    QVERIFY(messages.texts.empty());
  }

  void thePreviewRemembersOneOrTwoPagesSideBySide() {
    QTemporaryDir dir;
    CRecordedMessages messages;
    CPrintCommands commands(nullptr, messages, [] { return QStringLiteral("一枚目"); },
                            [] { return std::optional<QFont>(); });
    commands.Printer().setOutputFormat(QPrinter::PdfFormat);
    commands.Printer().setOutputFileName(dir.filePath(QStringLiteral("preview.pdf")));
    // Zero means that no preview has been shown yet; after that the value is 1 or 2.
    QCOMPARE(commands.PreviewPages(), 0);
    // Opens the preview, notes the view it starts in, switches to the given mode, closes it and
    // returns the noted view. Each call thus checks what the previous one left behind.
    const auto previewThen = [&commands](QPrintPreviewWidget::ViewMode mode) {
      // A view that neither comparison below expects, so a preview that was never found can't
      // pass.
      QPrintPreviewWidget::ViewMode shown = QPrintPreviewWidget::AllPagesView;
      QTimer::singleShot(0, [mode, &shown] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
          auto* preview = qobject_cast<QPrintPreviewDialog*>(window);
          if (preview == nullptr || !preview->isVisible()) continue;
          auto* pages = preview->findChild<QPrintPreviewWidget*>();
          // Read before the switch, or it would report the mode just set.
          shown = pages->viewMode();
          pages->setViewMode(mode);
          pages->updatePreview();
          // Even when closed by reject the chosen view is kept, as the PreviewPages checks show.
          preview->reject();
        }
      });
      commands.OnFilePrintPreview();
      return shown;
    };
    // The first preview starts with a single page, and leaving it on facing pages is remembered as
    // 2.
    QCOMPARE(previewThen(QPrintPreviewWidget::FacingPagesView), QPrintPreviewWidget::SinglePageView);
    QCOMPARE(commands.PreviewPages(), 2);
    // It opens as it was left.
    QCOMPARE(previewThen(QPrintPreviewWidget::SinglePageView), QPrintPreviewWidget::FacingPagesView);
    QCOMPARE(commands.PreviewPages(), 1);
    QVERIFY(messages.texts.empty());
  }
};

// Creates the QApplication that the dialogs and their event loops need, then runs the slots of
// PrintTest.
QTEST_MAIN(PrintTest)
#include "print_test.moc"
