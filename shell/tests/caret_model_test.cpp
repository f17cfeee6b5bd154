// The caret and its selection with no widget: a text, its lines at a width
// and the moves of the keys and the mouse over them, in IPAGothic, where a
// kana is one em and a Latin letter half of one.

#include "shell/caret_model.h"

#include <QHash>
#include <QStringList>
#include <QTest>
#include <string>

#include "shell/view_lines.h"
#include "shell/view_text_buffer.h"
#include "testing/known_font.h"

namespace {

constexpr int kEm = kKnownFontEm;

using Move = CCaretModel::Move;

// A text and its caret as a view holds them, the lines `width` pixels wide.
class CCaretOver {
 public:
  // The default width holds 100 kana or 200 Latin letters, so the short texts of the tables never
  // wrap.
  explicit CCaretOver(const QString& shown, int width = 100 * kEm) {
    std::string bytes = shown.toStdString();
    text.TakeDecoded(bytes, CTextEncoding::kUtf8);
    lines.SetFont(KnownFont(), nullptr);
    lines.Restart(width);
  }

  // Makes the moves of `keys`, key names as QKeySequence writes them, one
  // after another; a page is three lines.
  void Press(const QString& keys) {
    static const QHash<QString, Move> kMoves = {
        {QStringLiteral("Right"), Move::NextChar},        {QStringLiteral("Left"), Move::PreviousChar},
        {QStringLiteral("Ctrl+Right"), Move::NextWord},   {QStringLiteral("Ctrl+Left"), Move::PreviousWord},
        {QStringLiteral("Down"), Move::NextLine},         {QStringLiteral("Up"), Move::PreviousLine},
        {QStringLiteral("Home"), Move::StartOfLine},      {QStringLiteral("End"), Move::EndOfLine},
        {QStringLiteral("Ctrl+Home"), Move::StartOfText}, {QStringLiteral("Ctrl+End"), Move::EndOfText},
        {QStringLiteral("PgDown"), Move::NextPage},       {QStringLiteral("PgUp"), Move::PreviousPage},
    };
    // Each key is a copy, since the Shift prefix is cut from it below.
    for (QString key : keys.split(u' ', Qt::SkipEmptyParts)) {
      const bool extend = key.startsWith(u"Shift+");
      // Shift has to be written first: "Shift+Ctrl+Right" leaves "Ctrl+Right", which the table
      // knows, while "Ctrl+Shift+Right" would not be found.
      if (extend) key.remove(0, 6);
      // An unknown key name fails the test and leaves Press, with the remaining moves not made.
      QVERIFY2(kMoves.contains(key), qPrintable(key));
      caret.Go(kMoves.value(key), extend, 3);
    }
  }

  // The order of these three matters: lines refers to text and caret to both, and members are
  // built in the order of their declaration.
  CViewTextBuffer text;
  CViewLines lines{text};
  CCaretModel caret{text, lines};
};

}  // namespace

class CaretModelTest : public QObject {
  Q_OBJECT

 private slots:
  // The expected rows depend on the widths of this one font. A skip here skips all the tests of
  // the class.
  void initTestCase() {
    if (!KnownFontInstalled()) QSKIP(QUIPSTER_IPA_GOTHIC_MISSING);
  }
  void theKeysMoveAndSelect_data();
  void theKeysMoveAndSelect();
  void theEndOfAWrappedLineIsOnThatLine();
  void aDoubleClickSelectsAWord_data();
  void aDoubleClickSelectsAWord();
};

// Positions count from 0 and a CR LF takes two of them, though the caret crosses it in one step.
// The selected text keeps its line ends as they stand in the text.
void CaretModelTest::theKeysMoveAndSelect_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("keys");  // from the start of the text
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("selected");

  // Its lines start at 0, 7 and 10; the middle one ends at 9, too short for column 5.
  const QString shortBetween = QStringLiteral("abcdef\nab\nabcdef");
  QString tenLines;
  // Each line takes two positions, so line n starts at 2n; the last LF leaves an empty eleventh
  // line at 20.
  for (int line = 0; line < 10; ++line) tenLines += QString::number(line) + u'\n';
  // Has to be longer than kWordWindow, or the last two rows would reach the ends of the text
  // instead of the limit.
  const QString longWord(3000, u'a');

  QTest::newRow("a lone CR ends a line") << "ab\rcd"
                                         << "Shift+Down" << 3 << "ab\r";
  QTest::newRow("an LF ends a line") << "ab\ncd"
                                     << "Shift+Down" << 3 << "ab\n";
  // The lines start at 0, 3 and 5: the first CR ends "ab", and the CR LF after it ends a line with
  // nothing in it.
  QTest::newRow("a CR before a CR LF is an empty line") << "ab\r\r\ncd"
                                                        << "Shift+Down Shift+Down" << 5 << "ab\r\r\n";
  QTest::newRow("Right steps over a CR LF at once") << "ab\r\ncd"
                                                    << "Right Right Shift+Right" << 4 << "\r\n";
  QTest::newRow("Left steps back over a CR LF at once") << "ab\r\ncd"
                                                        << "Down Shift+Left" << 2 << "\r\n";
  QTest::newRow("Right stops at the end") << "ab"
                                          << "Ctrl+End Right" << 2 << "";
  QTest::newRow("Left stops at the start") << "ab"
                                           << "Shift+Left" << 0 << "";
  // The selection runs from 2 to 4 with the caret at 2; Right goes to its far end, 4, not one step
  // on to 3.
  QTest::newRow("Right without Shift leaves a selection at its end")
      << "abcd"
      << "Ctrl+End Shift+Left Shift+Left Right" << 4 << "";
  // Here the caret is at 2, and Left goes to the selection's start, 0, rather than to 1.
  QTest::newRow("Left without Shift leaves a selection at its start") << "abcd"
                                                                      << "Shift+Right Shift+Right Left" << 0 << "";
  // From column 5, Down stops at 9, the end of "ab"; the next Down returns to column 5, at 10 + 5
  // = 15.
  QTest::newRow("Down and Down again keep the column over a short line")
      << shortBetween << "Right Right Right Right Right Down Shift+Down" << 15 << "\nabcde";
  QTest::newRow("Up keeps the column too") << shortBetween << "Ctrl+End Left Up Up" << 5 << "";
  // Left goes from 9 to 8 and makes column 1 the one to keep, so Down arrives at 10 + 1 = 11, not
  // 15.
  QTest::newRow("a move along the line forgets the column")
      << shortBetween << "Right Right Right Right Right Down Left Down" << 11 << "";
  QTest::newRow("Up on the first line goes to its start") << "abc\ndef"
                                                          << "Right Right Shift+Up" << 0 << "ab";
  QTest::newRow("Down on the last line goes to its end") << "abc\ndef"
                                                         << "Down Right Shift+Down" << 7 << "ef";
  QTest::newRow("a page is the lines it holds") << tenLines << "Right PgDown Shift+PgDown" << 13 << "\n4\n5\n6";
  // Up from the empty last line reaches 18, Right 19, and three lines up in the same column is 13.
  QTest::newRow("a page up from the end") << tenLines << "Ctrl+End Up Right PgUp" << 13 << "";
  QTest::newRow("pages past the end stop there") << tenLines << "PgDown PgDown PgDown PgDown" << 20 << "";
  QTest::newRow("Home and End") << "abc\ndef"
                                << "Down Right Shift+End Home" << 4 << "";
  QTest::newRow("to the next word and to its end") << "hello world"
                                                   << "Ctrl+Right Shift+Ctrl+Right" << 11 << "world";
  QTest::newRow("a word back") << "hello world"
                               << "Ctrl+End Shift+Ctrl+Left" << 6 << "world";
  // The line end is a stop of its own: the move ends at 4, before "cd", and does not take that
  // word along.
  QTest::newRow("a word on from the end of a paragraph") << "ab\r\ncd"
                                                         << "End Shift+Ctrl+Right" << 4 << "\r\n";
  QTest::newRow("a word back from the start of a paragraph") << "ab\r\ncd"
                                                             << "Down Shift+Ctrl+Left" << 2 << "\r\n";
  // A run of letters without a break is searched only as far as the window, so the caret stops
  // inside it.
  QTest::newRow("a word longer than the window ends with it")
      << longWord << "Ctrl+Right" << int{CCaretModel::kWordWindow} << "";
  QTest::newRow("and starts with it") << longWord << "Ctrl+End Ctrl+Left"
                                      << int(longWord.size() - CCaretModel::kWordWindow) << "";
}

void CaretModelTest::theKeysMoveAndSelect() {
  QFETCH(QString, text);
  QFETCH(QString, keys);
  QFETCH(int, position);
  QFETCH(QString, selected);
  CCaretOver over(text);
  over.Press(keys);
  QCOMPARE(over.caret.Position(), position);
  QCOMPARE(over.caret.SelectedText(), selected);
  // HasSelection has to agree with the text, also where a selection was made and then dropped.
  QCOMPARE(over.caret.HasSelection(), !selected.isEmpty());
}

// Where a wrapped line ends the next one starts, at the same position; the
// caret that End takes there stays on the first, for Home, Up and Down.
void CaretModelTest::theEndOfAWrappedLineIsOnThatLine() {
  // Fifteen kana make three full rows; the half em to spare in the width is too little for a sixth
  // kana.
  const QString kana = QString::fromUtf8("あいうえおかきくけこさしすせそ");
  CCaretOver over(kana, 11 * kEm / 2);  // five kana a line
  const QStringList rows = {QString::fromUtf8("あいうえお"), QString::fromUtf8("かきくけこ"),
                            QString::fromUtf8("さしすせそ")};
  for (int row = 0; row < 3; ++row) {
    // Rows start at 0, 5 and 10, counted in characters and not in UTF-8 bytes.
    const qsizetype start = 5 * row;
    over.caret.MoveTo(start, false, false);
    over.Press(QStringLiteral("Shift+End"));
    QCOMPARE(over.caret.SelectedText(), rows[row]);
    // Only the first two rows end where another begins; the last ends with the text, so there is
    // no second row to tell it from.
    QCOMPARE(over.caret.IsUpstream(), row < 2);
    QCOMPARE(over.lines.LineOf(over.caret.Position(), over.caret.IsUpstream()), row);
    // At position 5, Home has to return to 0; taken for the start of the second row, the caret
    // would stay at 5.
    over.Press(QStringLiteral("Home"));
    QCOMPARE(over.caret.Position(), start);
  }
  // From the end of the first row to the end of the second, and back.
  over.caret.MoveTo(0, false, false);
  // End gives 5 on row 0 and Down gives 10, which must still count as row 1 and not as the start
  // of row 2.
  over.Press(QStringLiteral("End Down"));
  QCOMPARE(over.caret.Position(), 10);
  QCOMPARE(over.lines.LineOf(over.caret.Position(), over.caret.IsUpstream()), 1);
  over.Press(QStringLiteral("Up"));
  QCOMPARE(over.caret.Position(), 5);
  QCOMPARE(over.lines.LineOf(over.caret.Position(), over.caret.IsUpstream()), 0);
  // Right from there is the first character of the next row.
  over.Press(QStringLiteral("Shift+Right"));
  // The step goes from 5 to 6: changing rows uses up no key press of its own.
  QCOMPARE(over.caret.SelectedText(), QString::fromUtf8("か"));
}

// The last row clicks at 3, the empty paragraph between the two line ends of "ab\n\ncd".
void CaretModelTest::aDoubleClickSelectsAWord_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("at");
  QTest::addColumn<QString>("selected");  // empty: nothing selected, the caret where it was

  QTest::newRow("within a word") << "hello world" << 2 << "hello";
  QTest::newRow("at its start") << "hello world" << 6 << "world";
  QTest::newRow("at the end of the paragraph, the word before") << "hello world\nnext" << 11 << "world";
  QTest::newRow("in an empty paragraph nothing") << "ab\n\ncd" << 3 << "";
}

void CaretModelTest::aDoubleClickSelectsAWord() {
  QFETCH(QString, text);
  QFETCH(int, at);
  QFETCH(QString, selected);
  CCaretOver over(text);
  // The caret starts at 1, away from where the click falls, so a failed selection that moved it
  // would show.
  over.caret.MoveTo(1, false, false);
  QCOMPARE(over.caret.SelectWordAt(at), !selected.isEmpty());
  QCOMPARE(over.caret.SelectedText(), selected);
  if (selected.isEmpty()) QCOMPARE(over.caret.Position(), 1);
}

// The class with Q_OBJECT stands in a source file, so its moc output has to be included after it.
QTEST_MAIN(CaretModelTest)
#include "caret_model_test.moc"
