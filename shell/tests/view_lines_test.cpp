// A text view's lines with no widget: wrapped as far as asked, the rest
// guessed, positions on them and places in the text, in IPAGothic, where a
// kana is one em and a Latin letter half of one.

#include "shell/view_lines.h"

#include <QTest>
#include <string>
#include <vector>

#include "shell/view_text_buffer.h"
#include "testing/known_font.h"

namespace {

constexpr int kEm = kKnownFontEm;

// `count` lines of the same length, each with a line end.
std::string SameLines(int count) {
  std::string text;
  for (int line = 0; line < count; ++line) text += "line " + std::to_string(100000 + line) + "\n";
  return text;
}

// A text and its lines as a view holds them, `width` pixels wide.
class CLinesOf {
 public:
  explicit CLinesOf(std::string bytes, int width = 100 * kEm, bool decoded = true) {
    if (decoded) {
      text.TakeDecoded(bytes, CTextEncoding::kUtf8);
    } else {
      text.TakeUndecoded(bytes, CTextEncoding::kUtf8);
    }
    lines.SetFont(KnownFont(), nullptr);
    lines.SetWrapListener([this](bool added) { wrapped.push_back(added); });
    lines.Restart(width);
  }

  CViewTextBuffer text;
  CViewLines lines{text};
  std::vector<bool> wrapped;  // what the listener was told
};

}  // namespace

class ViewLinesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!KnownFontInstalled()) QSKIP("IPAGothic is not installed");
  }
  void linesAreWrappedAsFarAsAsked();
  void theRestIsGuessedFromTheShareWrapped_data();
  void theRestIsGuessedFromTheShareWrapped();
  void theEndOfAWrappedLineIsUpstream();
  void everyLineIsFoundAgainByItsPlace();
  void aPlaceBeyondTheTextIsItsLastLine();
};

void ViewLinesTest::linesAreWrappedAsFarAsAsked() {
  CLinesOf of(SameLines(1000));
  QCOMPARE(of.lines.Count(), 0);
  of.lines.WrapLines(10);
  QCOMPARE(of.lines.Count(), 11);
  QCOMPARE(of.wrapped, std::vector<bool>{true});
  of.lines.WrapLines(5);  // there already
  QCOMPARE(of.lines.Count(), 11);
  QCOMPARE(of.wrapped, (std::vector<bool>{true, false}));

  const qsizetype line500 = 500 * 12;
  QCOMPARE(of.lines.LineOf(line500 + 3, false), 500);
  QCOMPARE(of.lines.Count(), 501);
  QVERIFY(!of.lines.IsComplete());

  while (!of.lines.IsComplete()) of.lines.WrapForAWhile();
  QCOMPARE(of.lines.Count(), 1001);  // the empty line after the last line end
  QCOMPARE(of.lines.ExpectedCount(), 1001);

  of.lines.Clear();
  of.lines.WrapLines(10);  // nothing wraps without Restart
  QCOMPARE(of.lines.Count(), 0);
  QVERIFY(!of.lines.IsValid());
}

// Lines of one length, so the guess can be all but exact: from the lines of
// the text decoded so far, and of a text decoded in pieces.
void ViewLinesTest::theRestIsGuessedFromTheShareWrapped_data() {
  QTest::addColumn<bool>("decoded");
  QTest::newRow("decoded whole") << true;
  QTest::newRow("decoded as far as wrapped") << false;
}

void ViewLinesTest::theRestIsGuessedFromTheShareWrapped() {
  QFETCH(bool, decoded);
  constexpr int kLines = 100000;  // 1.2 MB, many pieces
  CLinesOf of(SameLines(kLines), 100 * kEm, decoded);
  for (const int asked : {10, 5000, 60000}) {
    of.lines.WrapLines(asked);
    QVERIFY(!of.lines.IsComplete());
    if (!decoded) QVERIFY(of.text.DecodedShare() < 1.0);
    QVERIFY(of.lines.ExpectedCount() > of.lines.Count());
    QVERIFY2(std::abs(of.lines.ExpectedCount() - (kLines + 1)) < kLines / 100,
             qPrintable(QString::number(of.lines.ExpectedCount())));
  }
}

// Where a wrapped line ends, the next begins: upstream the position is the
// first's, otherwise the second's, and a point past the end of the first
// hits it upstream.
void ViewLinesTest::theEndOfAWrappedLineIsUpstream() {
  CLinesOf of("あいうえおかきくけこさしすせそ", 11 * kEm / 2);  // five kana a line
  QCOMPARE(of.lines.LineOf(5, true), 0);
  QCOMPARE(of.lines.LineOf(5, false), 1);
  QCOMPARE(of.lines.XOf(5, true), 5.0 * kEm);
  QCOMPARE(of.lines.XOf(5, false), 0.0);

  const auto hit = [&](int line, qreal x) {
    const CViewLines::CHit at = of.lines.HitAt(line, x);
    return std::pair(at.position, at.upstream);
  };
  QCOMPARE(hit(0, 99 * kEm), std::pair(qsizetype{5}, true));
  QCOMPARE(hit(1, 2.4 * kEm), std::pair(qsizetype{7}, false));
  QCOMPARE(hit(2, 99 * kEm), std::pair(qsizetype{15}, false));  // the text ends there
  QCOMPARE(hit(-3, 0), std::pair(qsizetype{0}, false));         // above the first line
  QCOMPARE(hit(9, 0), std::pair(qsizetype{10}, false));         // below the last
  QCOMPARE(of.lines.Count(), 3);
  QVERIFY(of.lines.IsWrapped(0));
  QVERIFY(!of.lines.IsWrapped(2));
}

// Paragraphs of every line end, some wrapped into rows: each line's place
// (paragraph and row) leads back to it.
void ViewLinesTest::everyLineIsFoundAgainByItsPlace() {
  const std::string rows = "あいうえおかきくけこさしすせそ";  // three rows
  CLinesOf of("one\r\n" + rows + "\r" + rows + "\n\r\n" + rows + "\r\nlast", 11 * kEm / 2);
  of.lines.WrapLines(1000);
  QVERIFY(of.lines.IsComplete());
  const std::vector<CTextView::CPlace> places = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1},
                                                 {2, 2}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {5, 0}};
  QCOMPARE(of.lines.Count(), int(places.size()));
  for (int line = 0; line < of.lines.Count(); ++line) {
    const CTextView::CPlace place = of.lines.PlaceOf(line);
    QCOMPARE(std::pair(place.line, place.row),
             std::pair(places[std::size_t(line)].line, places[std::size_t(line)].row));
    QCOMPARE(of.lines.LineAt(place), line);
  }
}

void ViewLinesTest::aPlaceBeyondTheTextIsItsLastLine() {
  CLinesOf of("one\nあいうえおかきくけこさしすせそ\nlast", 11 * kEm / 2);
  QCOMPARE(of.lines.LineAt({1, 7}), 3);  // the paragraph's last row
  QCOMPARE(of.lines.LineAt({9, 0}), 4);  // the last paragraph
  QCOMPARE(of.lines.LineAt({9, 9}), 4);
  // Rows past the lines wrapped so far are rows of the last paragraph there.
  QCOMPARE(of.lines.PlaceOf(99), (CTextView::CPlace{2, 95}));
  of.lines.Clear();
  QCOMPARE(of.lines.PlaceOf(0), CTextView::CPlace{});
}

QTEST_MAIN(ViewLinesTest)
#include "view_lines_test.moc"
