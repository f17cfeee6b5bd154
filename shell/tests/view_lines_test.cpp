// A text view's lines with no widget: wrapped as far as asked, the rest
// guessed, positions on them and places in the text, in IPAGothic, where a
// kana is one em and a Latin letter half of one.

#include "shell/view_lines.h"

#include <QTest>
#include <cmath>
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

// Paragraphs of every length in kana, kanji and Latin words, some a line,
// some wrapped into many, some empty, ended by LF and by CR LF: more text
// than a query of the lines wraps on to.
std::string VariedParagraphs() {
  std::string text;
  for (int paragraph = 0; text.size() < 6 * CViewLines::kNearUnits; ++paragraph) {  // twice as many units
    text += std::to_string(paragraph);
    for (int word = 0; word < paragraph % 23; ++word) text += word % 3 == 0 ? " word" : word % 3 == 1 ? "かなの言葉、" : "漢字。";
    text += paragraph % 7 == 0 ? "\r\n" : "\n";
    if (paragraph % 11 == 0) text += "\n";
  }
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
    if (!KnownFontInstalled()) QSKIP(QUIPSTER_IPA_GOTHIC_MISSING);
  }
  void linesAreWrappedAsFarAsAsked();
  void theRestIsGuessedFromTheShareWrapped_data();
  void theRestIsGuessedFromTheShareWrapped();
  void theEndOfAWrappedLineIsUpstream();
  void everyLineIsFoundAgainByItsPlace();
  void aPlaceBeyondTheTextIsItsLastLine();
  void linesAskedForFarAwayAreWrappedThereAndAreTheLinesFromTheTop();
  void aLineNumberFarAwayStartsTheLinesAtAParagraphThere();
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

// The end of a long text, asked for first: only the lines about it are
// wrapped, numbered by a guess, and they, the lines above them wrapped back
// a paragraph at a time and, in the end, all the lines, numbered anew from
// the top, are the lines wrapped from the top.
void ViewLinesTest::linesAskedForFarAwayAreWrappedThereAndAreTheLinesFromTheTop() {
  const std::string text = VariedParagraphs();
  CLinesOf top(text, 20 * kEm);
  while (!top.lines.IsComplete()) top.lines.WrapForAWhile();
  const int count = top.lines.Count();
  // The lines of `of` from `first` on are those of `top` from `topFirst` on.
  const auto sameLines = [&](const CLinesOf& of, int first, int topFirst) {
    for (int line = first; line < of.lines.Count(); ++line) {
      const CLine mine = of.lines.Line(line);
      const CLine theirs = top.lines.Line(topFirst + line - first);
      if (mine.start != theirs.start || mine.end != theirs.end) return false;
    }
    return true;
  };

  CLinesOf far(text, 20 * kEm);
  far.lines.WrapLines(30);  // a screen, as a view shows first
  const qsizetype end = far.text.Whole().text.size();
  const int last = far.lines.LineOf(end, false);
  QVERIFY(far.lines.ReachesEnd());
  QVERIFY(!far.lines.IsComplete());
  QVERIFY2(far.lines.Count() - far.lines.First() < 50, qPrintable(QString::number(far.lines.First())));
  QVERIFY2(last > count / 2 && last < 2 * count, qPrintable(QString("%1 of %2").arg(last).arg(count)));  // a guess
  QCOMPARE(far.lines.ExpectedCount(), far.lines.Count());
  QVERIFY(sameLines(far, far.lines.First(), count - (far.lines.Count() - far.lines.First())));
  QCOMPARE(far.lines.PlaceOf(last), top.lines.PlaceOf(count - 1));

  const int above = far.lines.LineBy(last, -200);  // back over many paragraphs
  QCOMPARE(far.lines.Line(above).start, top.lines.Line(count - 1 - 200).start);
  QCOMPARE(far.lines.LineOf(far.lines.Line(above).start, false), above);

  while (!far.lines.IsComplete()) far.lines.WrapForAWhile();
  QCOMPARE(far.lines.First(), 0);
  QCOMPARE(far.lines.Count(), count);
  QVERIFY(sameLines(far, 0, 0));

  // And back at the top, afresh: numbered exactly again.
  far.lines.Restart(20 * kEm);
  far.lines.LineOf(end, false);
  QCOMPARE(far.lines.LineOf(0, false), 0);
  QCOMPARE(far.lines.First(), 0);
  QVERIFY(far.lines.Count() < 50);
  QVERIFY(sameLines(far, 0, 0));
}

// As the scroll bar dragged far down asks for it: the line numbered so is
// the first of a paragraph about as far into the text, and lines below and
// above it follow on.
void ViewLinesTest::aLineNumberFarAwayStartsTheLinesAtAParagraphThere() {
  const std::string text = VariedParagraphs();
  CLinesOf of(text, 20 * kEm);
  of.lines.WrapLines(30);
  const int wanted = of.lines.ExpectedCount() * 2 / 3;
  const qsizetype start = of.lines.StartOf(wanted);
  QCOMPARE(of.lines.First(), wanted);
  const QString& shown = of.text.Shown().text;
  QVERIFY(start > 0 && CTextModel::IsLineEnd(shown[start - 1]));
  QVERIFY2(std::abs(static_cast<double>(start) / static_cast<double>(of.text.Whole().text.size()) - 2.0 / 3) < 0.1,
           qPrintable(QString::number(start)));
  QCOMPARE(of.lines.LineOf(start, false), wanted);
  const qsizetype fifth = of.lines.StartOf(wanted + 5);
  QCOMPARE(fifth, of.lines.Line(wanted + 5).start);
  QVERIFY(fifth > start);
  const int before = of.lines.LineBy(wanted, -3);
  QCOMPARE(of.lines.Line(before + 3).start, start);
}

QTEST_MAIN(ViewLinesTest)
#include "view_lines_test.moc"
