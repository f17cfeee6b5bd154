// The line breaker on the offscreen platform, in a font whose widths are
// known: IPAGothic, where a kana or kanji is one em and a Latin letter half
// of one.

#include "shell/text_layout.h"

#include <QFontInfo>
#include <QStringList>
#include <QTest>
#include <vector>

namespace {

constexpr int kEm = 20;  // pixels

QFont KnownFont() {
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(kEm);
  return font;
}

// The text between two lines that follow each other: nothing within a
// paragraph, one line end between paragraphs.
bool IsLineEnd(const QString& between) {
  return between.isEmpty() || between == u"\r" || between == u"\n" || between == u"\r\n";
}

}  // namespace

class TextLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void wrapsParagraphsAtTheWidth_data();
  void wrapsParagraphsAtTheWidth();
  void aTextWrappedAPieceAtATimeHasTheLinesOfTheWhole();
};

void TextLayoutTest::initTestCase() {
  QVERIFY2(QFontInfo(KnownFont()).family() == QStringLiteral("IPAGothic"), "IPAGothic is not installed");
}

void TextLayoutTest::wrapsParagraphsAtTheWidth_data() {
  QTest::addColumn<QString>("text");
  // The width of the line: so many tab stops and ems.
  QTest::addColumn<int>("tabs");
  QTest::addColumn<double>("ems");
  QTest::addColumn<QStringList>("lines");

  const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
  const auto lines = [](std::initializer_list<const char*> utf8) {
    QStringList list;
    for (const char* line : utf8) list.append(QString::fromUtf8(line));
    return list;
  };
  QTest::newRow("nothing is one empty line") << QString() << 0 << 10.0 << lines({""});
  QTest::newRow("an LF, a CR and a CR LF each end a paragraph")
      << text("ab\ncd\ref\r\ngh") << 0 << 10.0 << lines({"ab", "cd", "ef", "gh"});
  QTest::newRow("CR CR LF and LF CR hold an empty paragraph")
      << text("ab\r\r\ncd\n\ref") << 0 << 10.0 << lines({"ab", "", "cd", "", "ef"});
  QTest::newRow("a line end at the end leaves an empty last line")
      << text("ab\r\n") << 0 << 10.0 << lines({"ab", ""});

  QTest::newRow("white space hangs past the end, the next word wraps")
      << text("ab cd") << 0 << 1.25 << lines({"ab ", "cd"});
  QTest::newRow("a word longer than the line breaks where it no longer fits")
      << text("abcdefg hi") << 0 << 3.25 << lines({"abcdef", "g hi"});

  QTest::newRow("a tab goes to the next stop") << text("abc\tx") << 1 << 0.75 << lines({"abc\tx"});
  QTest::newRow("what follows a tab wraps after it") << text("a\tb") << 1 << 0.25 << lines({"a\t", "b"});
  QTest::newRow("tabs hang past the end") << text("ab\t\t\tc") << 1 << 0.25 << lines({"ab\t\t\t", "c"});

  // The full stop and the closing bracket take the character before them
  // along to the next line.
  QTest::newRow("no line starts with a full stop")
      << text("あいうえお。かきくけこ") << 0 << 5.5 << lines({"あいうえ", "お。かきく", "けこ"});
  QTest::newRow("no line starts with a closing bracket")
      << text("「あいう」えお") << 0 << 4.5 << lines({"「あい", "う」えお"});

  QTest::newRow("a kanji wider than the line is a line of its own")
      << text("漢字") << 0 << 0.5 << lines({"漢", "字"});
  QTest::newRow("a letter wider than the line is a line of its own")
      << text("ab\r\nc") << 0 << 0.05 << lines({"a", "b", "c"});
}

void TextLayoutTest::wrapsParagraphsAtTheWidth() {
  QFETCH(QString, text);
  QFETCH(int, tabs);
  QFETCH(double, ems);
  QFETCH(QStringList, lines);
  CLineBreaker breaker;
  breaker.SetFont(KnownFont(), nullptr);
  CTextModel model;
  model.Assign(text);
  const qreal width = tabs * breaker.TabDistance() + ems * kEm;
  // A text has no more lines than units and one; a breaker that made no
  // progress would go on without end.
  const std::vector<CLine> wrapped = breaker.Wrap(model, width, static_cast<std::size_t>(text.size()) + 2);

  QStringList shown;
  qsizetype previousEnd = 0;
  for (const CLine& line : wrapped) {
    QVERIFY(previousEnd <= line.start && line.start <= line.end);
    QVERIFY2(IsLineEnd(text.mid(previousEnd, line.start - previousEnd)), qPrintable(shown.join(u'|')));
    shown.append(text.mid(line.start, line.end - line.start));
    previousEnd = line.end;
  }
  QCOMPARE(shown, lines);
  QCOMPARE(previousEnd, text.size());
}

// The text given a line end at a time, and wrapped a line or two at a time
// as the view asks, breaks where the whole text wrapped at once breaks.
void TextLayoutTest::aTextWrappedAPieceAtATimeHasTheLinesOfTheWhole() {
  const QString text = QString::fromUtf8(
      "吾輩は猫である。名前はまだ無い。\r\nどこで生れたかとんと見当がつかぬ。\n\n"
      "何でも薄暗いじめじめした所で「ニャーニャー」泣いていた事だけは記憶している。\r"
      "Latin words, and a tab\there.\r\n\r\n");
  CLineBreaker breaker;
  breaker.SetFont(KnownFont(), nullptr);
  const qreal width = 7.5 * kEm;
  CTextModel whole;
  whole.Assign(text);
  const std::vector<CLine> expected = breaker.Wrap(whole, width);
  QVERIFY(expected.size() > 8);

  CTextModel pieces;
  qsizetype given = 0;
  pieces.Assign(
      [&](QString& into) {
        if (given == text.size()) return false;
        qsizetype end = given;
        while (end < text.size() && !CTextModel::IsLineEnd(text[end])) ++end;
        if (end < text.size()) end += text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1;
        into += text.mid(given, end - given);
        given = end;
        return true;
      },
      text.size());
  std::vector<CLine> lines;
  CWrapCursor cursor;
  while (!cursor.done) breaker.WrapMore(pieces, width, cursor, lines, lines.size() + 1, -1);
  QCOMPARE(pieces.text, text);
  QCOMPARE(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    QCOMPARE(lines[i].start, expected[i].start);
    QCOMPARE(lines[i].end, expected[i].end);
  }
}

QTEST_MAIN(TextLayoutTest)
#include "text_layout_test.moc"
