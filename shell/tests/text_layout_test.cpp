// The line breaker on the offscreen platform, in a font whose widths are
// known: IPAGothic, where a kana or kanji is one em and a Latin letter half
// of one.

#include "shell/text_layout.h"
#include "testing/known_font.h"
#include "testing/painted_right.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int kEm = kKnownFontEm;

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
  void analysisForgottenFarAwayIsWorkedOutAgainTheSame();
  void noLinePaintsPastTheWidth();
};

void TextLayoutTest::initTestCase() {
  if (!KnownFontInstalled()) QSKIP(QUIPSTER_IPA_GOTHIC_MISSING);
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

  QTest::newRow("a text exactly as wide as the line fits on it") << text("あいう") << 0 << 3.0 << lines({"あいう"});
  QTest::newRow("white space hangs past the end, the next word wraps")
      << text("ab cd") << 0 << 1.25 << lines({"ab ", "cd"});
  QTest::newRow("a word longer than the line breaks where it no longer fits")
      << text("abcdefg hi") << 0 << 3.25 << lines({"abcdef", "g hi"});

  QTest::newRow("a tab goes to the next stop") << text("abc\tx") << 1 << 0.75 << lines({"abc\tx"});
  QTest::newRow("what follows a tab wraps after it") << text("a\tb") << 1 << 0.25 << lines({"a\t", "b"});
  QTest::newRow("tabs hang past the end") << text("ab\t\t\tc") << 1 << 0.25 << lines({"ab\t\t\t", "c"});
  QTest::newRow("ink of no width after a tab that hangs wraps")
      << text("a\t\u0323b") << 0 << 2.0 << lines({"a\t", "\u0323b"});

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

  // A grapheme cluster is measured and kept whole.
  QTest::newRow("a half-width kana keeps its sound mark")
      << text("ｶﾞｷﾞﾊﾟ") << 0 << 0.75 << lines({"ｶﾞ", "ｷﾞ", "ﾊﾟ"});
  QTest::newRow("a letter keeps its accent") << text("e\u0301e\u0301") << 0 << 0.3 << lines({"e\u0301", "e\u0301"});
  QTest::newRow("a character outside the basic plane is one")
      << text("\U00020BB7\U00020BB7") << 0 << 0.5 << lines({"\U00020BB7", "\U00020BB7"});
  // QTextLayout ends its line after one.
  QTest::newRow("a line separator ends a line") << text("ab\u2028cd") << 0 << 10.0 << lines({"ab\u2028", "cd"});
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

// A text longer than the analysis kept: wrapped whole, it keeps the analysis
// of whole paragraphs near its end only, and what it forgot is worked out
// again as it was.
void TextLayoutTest::analysisForgottenFarAwayIsWorkedOutAgainTheSame() {
  const QString paragraph = QString::fromUtf8(
      "吾輩は猫である。名前はまだ無い。ﾃﾞｨｽﾌﾟﾚｲの｢ﾊﾞｰｼﾞｮﾝ2.0｣、a\u0301 Latin words.\r\n");
  const QString text = paragraph.repeated(CTextModel::kAnalysedUnits / paragraph.size() * 3 / 2);
  CTextModel model;
  model.Assign(text);
  model.AnalyseParagraphAt(0);
  const auto analysisOf = [](const CTextModel& of, qsizetype start, qsizetype length) {
    return std::pair(std::vector<std::uint8_t>(of.flags.data() + start, of.flags.data() + start + length),
                     std::vector<std::uint8_t>(of.scripts.data() + start, of.scripts.data() + start + length));
  };
  const auto first = analysisOf(model, 0, paragraph.size());

  CLineBreaker breaker;
  breaker.SetFont(KnownFont(), nullptr);
  breaker.Wrap(model, 20 * kEm);
  QVERIFY(!model.IsAnalysed(0));
  QVERIFY(model.IsAnalysed(text.size() - 1));
  // What is kept starts where a paragraph does.
  qsizetype kept = 0;
  while (!model.IsAnalysed(kept)) ++kept;
  QCOMPARE(kept % paragraph.size(), 0);
  QCOMPARE(analysisOf(model, kept, paragraph.size()), first);

  model.AnalyseParagraphAt(paragraph.size() + 5);  // within the second paragraph
  QVERIFY(model.IsAnalysed(paragraph.size()));
  QCOMPARE(analysisOf(model, paragraph.size(), paragraph.size()), first);
}

// Whichever font draws a character (kana and kanji come from a fallback font
// when the font has none), however its glyphs are hinted, at whatever width,
// every line paints within the width it was wrapped at: half-width katakana
// with their sound marks, right-to-left lines with the white space at their
// left end and brackets drawn mirrored, characters that no font has.
void TextLayoutTest::noLinePaintsPastTheWidth() {
  const QString paragraphs = QString::fromUtf8(
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
      "「ニャーニャー」泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。\r\n"
      "ﾃﾞｨｽﾌﾟﾚｲの表示は｢ﾊﾞｰｼﾞｮﾝ2.0｣､ﾊﾟｿｺﾝはﾎﾟｰﾀﾌﾞﾙ｡ｶﾞｷﾞｸﾞｹﾞｺﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟの後、"
      "カタカナのデータベースを全角（ＡＢＣ１２３）と半角(ABC123)で試す！？　そうです。\r\n"
      "Latin words: fifty left, tax & toll; \"quoted\" text ― 1,234.5 yen.\t次の欄\tその次の欄に、"
      "続きの文章が長く長く続きます。数字は2024年12月18日、時刻は13:45です。\r\n"
      "Many men know when to win; each new idea, every box and tax, is a long walk: you seem to work in "
      "the dark, not far from the star, and look at the sky with a pen in hand. We swim, we dream, we know.\r\n"
      "……「ええ、そうです」と彼は言った。『二重鉤括弧』〈山括弧〉【隅付き】、読点、句点。ΩαЖж①②※〒♪\r\n"
      "שלום עולם, זה טקסט בעברית (בסוגריים) 123. שלום [x] עולם «ציטוט»\tשורה, ועוד מילים בעברית. עוד "
      "שורה ארוכה (עם סוגריים) ועוד.\r\n"
      "漢字\uE000\uE001\uE002かな\uF8F0ｶﾞｷﾞｸﾞｹﾞｺﾞ\uE003 ABC \uE004\uE005\uE006\uE007\uE008\uE009\uE00A、"
      "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟｶﾞｷﾞｸﾞｹﾞｺﾞｶﾞｷﾞｸﾞｹﾞｺﾞｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ\r\n"
      // Marks that come from another font than their base.
      "漢\u07F0字\u07F0a\u3099b\u309AΩ\u07F1か\u0301ア\u07F2e\u3099漢\u07F0字\u07F0a\u3099b\u309AΩ\u07F1か\u0301ア\u07F2e\u3099"
      "漢\u07F0字\u07F0a\u3099b\u309AΩ\u07F1か\u0301ア\u07F2e\u3099漢\u07F0字\u07F0a\u3099b\u309AΩ\u07F1か\u0301ア\u07F2e\u3099\r\n");
  const QString text = paragraphs.repeated(2);
  struct CNamedFont {
    const char* family;
    int pixels;
  };
  std::vector<QFont> fonts = {QFont()};  // the toolkit's default
  for (const CNamedFont named :
       {CNamedFont{"IPAGothic", 13}, CNamedFont{"IPAMincho", 13}, CNamedFont{"DejaVu Sans", 13}}) {
    QFont font(QString::fromLatin1(named.family));
    font.setPixelSize(named.pixels);
    if (QFontInfo(font).family() == font.family()) {
      fonts.push_back(font);
    } else {
      qInfo("%s is not installed", named.family);
    }
  }
  QVERIFY2(fonts.size() > 1, "none of the fonts is installed");

  for (const QFont& font : fonts) {
    CLineBreaker breaker;
    breaker.SetFont(font, nullptr);
    CTextModel model;
    model.Assign(text);
    for (int width = 392; width <= 792; ++width) {
      const std::vector<CLine> lines = breaker.Wrap(model, width);
      QVERIFY(lines.size() > 17);  // sixteen paragraphs and the empty line after them, some wrapped
      for (const CLine& line : lines) {
        const int painted = PaintedRight(*breaker.LayOut(text, line), width);
        QVERIFY2(painted <= width,
                 qPrintable(QStringLiteral("%1 of %2 pixels, %3 wide: painted to %4 in \"%5\"")
                                .arg(QFontInfo(font).family())
                                .arg(QFontInfo(font).pixelSize())
                                .arg(width)
                                .arg(painted)
                                .arg(text.mid(line.start, line.end - line.start))));
      }
    }
  }
}

QTEST_MAIN(TextLayoutTest)
#include "text_layout_test.moc"
