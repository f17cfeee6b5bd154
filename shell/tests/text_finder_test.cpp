// The search with no widget: what matches with and without case, forward
// and backward from a place, round the ends of the text, over a text that
// decodes a piece at a time and a step at a time.

#include "shell/text_finder.h"

#include <QTest>
#include <algorithm>

namespace {

using Direction = CTextFinder::Direction;

// A text that comes a piece of `pieceSize` units at a time (the whole of
// it at once for 0), as the view's buffer decodes it.
class CDecodingText {
 public:
  CDecodingText(QString whole, qsizetype pieceSize) : m_whole(std::move(whole)), m_pieceSize(pieceSize) {
    if (m_pieceSize == 0) m_pieceSize = std::max<qsizetype>(1, m_whole.size());
    DecodeMore();
  }
  bool DecodeMore() {
    if (shown.size() == m_whole.size()) return false;
    shown += m_whole.mid(shown.size(), m_pieceSize);
    ++pieces;
    return true;
  }

  QString shown;
  int pieces = 0;

 private:
  QString m_whole;
  qsizetype m_pieceSize;
};

struct CResult {
  qsizetype start = -1;  // none found
  bool wrapped = false;
};

// Runs a search to its end, `positions` places a step.
CResult Search(CTextFinder& finder, const CFindQuery& query, qsizetype from, Direction direction, qsizetype positions) {
  finder.Start(query, from, direction);
  for (int steps = 0; !finder.Step(positions); ++steps) {
    if (steps > 100000) {
      qWarning("the search does not end");
      return {};
    }
  }
  if (!finder.Found()) return {-1, finder.Wrapped()};
  if (finder.Found()->end - finder.Found()->start != query.pattern.size()) qWarning("a match of another length");
  return {finder.Found()->start, finder.Wrapped()};
}

}  // namespace

class TextFinderTest : public QObject {
  Q_OBJECT

 private slots:
  void findsFromThePlaceRoundTheEnds_data();
  void findsFromThePlaceRoundTheEnds();
  void decodesNoFurtherThanTheMatch();
  void marksTheMatchesThatShowInARange();
};

void TextFinderTest::findsFromThePlaceRoundTheEnds_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<bool>("matchCase");
  QTest::addColumn<qsizetype>("from");
  QTest::addColumn<bool>("backward");
  QTest::addColumn<qsizetype>("start");  // -1: none
  QTest::addColumn<bool>("wrapped");

  const QString three = QStringLiteral("abc abc abc");  // at 0, 4 and 8
  QTest::newRow("forward from the start") << three << "abc" << false << qsizetype{0} << false << qsizetype{0} << false;
  QTest::newRow("forward from within one") << three << "abc" << false << qsizetype{1} << false << qsizetype{4} << false;
  QTest::newRow("forward from the end of one")
      << three << "abc" << false << qsizetype{7} << false << qsizetype{8} << false;
  QTest::newRow("forward past the last, round")
      << three << "abc" << false << qsizetype{11} << false << qsizetype{0} << true;
  QTest::newRow("backward from the start of one")
      << three << "abc" << false << qsizetype{8} << true << qsizetype{4} << false;
  QTest::newRow("backward from within the first, round")
      << three << "abc" << false << qsizetype{2} << true << qsizetype{8} << true;
  QTest::newRow("backward from the very end")
      << three << "abc" << false << qsizetype{11} << true << qsizetype{8} << false;
  const QString one = QStringLiteral("xx abc yy");
  QTest::newRow("one match, forward from its end, is found again round")
      << one << "abc" << false << qsizetype{6} << false << qsizetype{3} << true;
  QTest::newRow("one match, backward from its start, is found again round")
      << one << "abc" << false << qsizetype{3} << true << qsizetype{3} << true;
  QTest::newRow("overlapping, forward") << QStringLiteral("aaaa") << "aa" << false << qsizetype{1} << false
                                        << qsizetype{1} << false;
  QTest::newRow("overlapping, backward") << QStringLiteral("aaaa") << "aa" << false << qsizetype{4} << true
                                         << qsizetype{2} << false;
  QTest::newRow("at the very end") << QStringLiteral("abc") << "c" << false << qsizetype{0} << false << qsizetype{2}
                                   << false;
  QTest::newRow("at the very start, backward")
      << QStringLiteral("abc") << "a" << false << qsizetype{1} << true << qsizetype{0} << false;

  const QString cases = QStringLiteral("Apple APPLE apple");
  QTest::newRow("either case") << cases << "aPPLE" << false << qsizetype{0} << false << qsizetype{0} << false;
  QTest::newRow("case matters") << cases << "APPLE" << true << qsizetype{0} << false << qsizetype{6} << false;
  QTest::newRow("case matters, backward") << cases << "Apple" << true << qsizetype{17} << true << qsizetype{0} << false;
  const QString wide = QString::fromUtf8("ＡＢＣ ａｂｃ abc");
  QTest::newRow("full-width, either case")
      << wide << QString::fromUtf8("ａＢｃ") << false << qsizetype{0} << false << qsizetype{0} << false;
  QTest::newRow("full-width, case matters")
      << wide << QString::fromUtf8("ａｂｃ") << true << qsizetype{0} << false << qsizetype{4} << false;
  QTest::newRow("half-width finds no full-width")
      << wide << "ABC" << false << qsizetype{0} << false << qsizetype{8} << false;
  QTest::newRow("full-width finds no half-width")
      << "abc" << QString::fromUtf8("ａｂｃ") << false << qsizetype{0} << false << qsizetype{-1} << false;
  QTest::newRow("other letters match only themselves")
      << QString::fromUtf8("ÄΑ") << QString::fromUtf8("äα") << false << qsizetype{0} << false << qsizetype{-1} << false;
  QTest::newRow("kana and kanji") << QString::fromUtf8("吾輩は猫である。猫である。") << QString::fromUtf8("猫で")
                                  << false << qsizetype{4} << false << qsizetype{8} << false;

  QTest::newRow("no match") << three << "abd" << false << qsizetype{0} << false << qsizetype{-1} << false;
  QTest::newRow("no match, backward") << three << "abd" << false << qsizetype{5} << true << qsizetype{-1} << false;
  QTest::newRow("longer than the text") << QStringLiteral("ab") << "abc" << false << qsizetype{0} << false
                                        << qsizetype{-1} << false;
  QTest::newRow("an empty pattern") << three << "" << false << qsizetype{0} << false << qsizetype{-1} << false;
  QTest::newRow("an empty text") << QStringLiteral("") << "a" << false << qsizetype{0} << true << qsizetype{-1}
                                 << false;
}

// The same for every size of step and of piece decoded: a match cut by the
// end of what is decoded so far is found once the rest comes.
void TextFinderTest::findsFromThePlaceRoundTheEnds() {
  QFETCH(QString, text);
  QFETCH(QString, pattern);
  QFETCH(bool, matchCase);
  QFETCH(qsizetype, from);
  QFETCH(bool, backward);
  QFETCH(qsizetype, start);
  QFETCH(bool, wrapped);

  for (const qsizetype pieceSize : {qsizetype{0}, qsizetype{1}, qsizetype{2}, qsizetype{5}}) {
    for (const qsizetype positions : {qsizetype{1}, qsizetype{3}, qsizetype{1000}}) {
      CDecodingText decoding(text, pieceSize);
      // The place must be in the text decoded so far, as the caret is.
      while (decoding.shown.size() < from && decoding.DecodeMore()) {
      }
      CTextFinder finder(decoding.shown, [&decoding] { return decoding.DecodeMore(); });
      const CResult result =
          Search(finder, {pattern, matchCase}, from, backward ? Direction::kBackward : Direction::kForward, positions);
      const QByteArray where =
          "pieces of " + QByteArray::number(pieceSize) + ", steps of " + QByteArray::number(positions);
      QVERIFY2(result.start == start, where + ": found at " + QByteArray::number(result.start));
      QVERIFY2(result.wrapped == wrapped, where);
    }
  }
}

// A long text is decoded as far as the search has to look: to the next
// match ahead, and whole only to go round the end or to find nothing.
void TextFinderTest::decodesNoFurtherThanTheMatch() {
  QString whole;
  for (int i = 0; i < 100; ++i) whole += QStringLiteral("line %1 of the text\n").arg(i, 3, 10, QLatin1Char('0'));
  const qsizetype lineSize = whole.size() / 100;
  const auto search = [&](const char* pattern, qsizetype from, Direction direction) {
    auto decoding = std::make_unique<CDecodingText>(whole, lineSize);
    while (decoding->shown.size() < from && decoding->DecodeMore()) {
    }
    CTextFinder finder(decoding->shown, [&decoding] { return decoding->DecodeMore(); });
    const CResult result = Search(finder, {QString::fromLatin1(pattern), false}, from, direction, 64);
    return std::pair{result.start, decoding->pieces};
  };
  QCOMPARE(search("line 010", 0, Direction::kForward), std::pair(10 * lineSize, 11));
  QCOMPARE(search("line 050", 20 * lineSize, Direction::kForward), std::pair(50 * lineSize, 51));
  QCOMPARE(search("LINE 005", 20 * lineSize, Direction::kBackward), std::pair(5 * lineSize, 20));
  // Round the end, or nothing: all of it.
  QCOMPARE(search("line 090", 0, Direction::kBackward), std::pair(90 * lineSize, 100));
  QCOMPARE(search("line 100", 0, Direction::kForward), std::pair(qsizetype{-1}, 100));
}

// The marks on screen: every match that holds a unit of the range, those
// that stick out of either end of it too.
void TextFinderTest::marksTheMatchesThatShowInARange() {
  using Matches = std::vector<std::pair<qsizetype, qsizetype>>;
  const QString text = QStringLiteral("ab-Ab-ab-ab");  // at 0, 3, 6 and 9
  const CFindQuery query{QStringLiteral("ab"), false};
  QCOMPARE(query.MatchesAround(text, 4, 7), (Matches{{3, 5}, {6, 8}}));
  QCOMPARE(query.MatchesAround(text, 0, 11), (Matches{{0, 2}, {3, 5}, {6, 8}, {9, 11}}));
  QCOMPARE(query.MatchesAround(text, 5, 6), Matches{});
  QCOMPARE((CFindQuery{QStringLiteral("ab"), true}.MatchesAround(text, 0, 11)), (Matches{{0, 2}, {6, 8}, {9, 11}}));
  QCOMPARE((CFindQuery{QString(), false}.MatchesAround(text, 0, 11)), Matches{});
}

QTEST_GUILESS_MAIN(TextFinderTest)
#include "text_finder_test.moc"
