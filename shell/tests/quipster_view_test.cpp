// The text view on the offscreen platform: the bytes it keeps and the text
// it shows, the decoder behind it, selection and copying, the edits it
// refuses, its first initial update with a real document, tab stops and
// wrapping.

#include "shell/quipster_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "document/qt/cp932_display.h"
#include "document/qt/text_display.h"
#include "testing/address_space_limit.h"
#include "testing/cp932.h"
#include "testing/document_fakes.h"
#include "testing/fakes.h"
#include "testing/temp_dir.h"

namespace {

using testing_cp932::Sjis;

QByteArray Bytes(const std::string& text) { return QByteArray::fromStdString(text); }
std::string Std(const QByteArray& bytes) { return bytes.toStdString(); }

QList<bool> Take(QSignalSpy& spy) {
  QList<bool> values;
  while (!spy.isEmpty()) values.append(spy.takeFirst().at(0).toBool());
  return values;
}

// A view shown on its own, at a size with room for a few lines.
class CShownView {
 public:
  explicit CShownView(int width = 400, int height = 300) {
    view.resize(width, height);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) qWarning("the view was not exposed");
  }

  QAbstractScrollArea& Area() { return *view.findChild<QAbstractScrollArea*>(); }
  QWidget& Viewport() { return *Area().viewport(); }
  // Where keys go once the view has the focus.
  QWidget* FocusTarget() {
    view.activateWindow();
    view.setFocus();
    if (!QTest::qWaitForWindowActive(&view)) return nullptr;
    return QApplication::focusWidget();
  }

  // The columns and rows of the viewport that hold ink, as a rectangle;
  // without the focus, so without the caret.
  QRect Ink() {
    if (QWidget* const focused = QApplication::focusWidget()) focused->clearFocus();
    const QImage image = Viewport().grab().toImage();
    const QColor background = Viewport().palette().color(QPalette::Base);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) != background) ink |= QRect(x, y, 1, 1);
      }
    }
    return ink;
  }

  CQuipsterView view;
};

}  // namespace

class QuipsterViewTest : public QObject {
  Q_OBJECT

 private slots:
  void decodesCp932AsWindowsDoes_data();
  void decodesCp932AsWindowsDoes();
  void aTextDecodedInPiecesIsTheTextDecodedWhole();
  void byteOffsetsGoToTheStartOfTheirCharacterAsShown();
  void keepsTheBytesAndShowsThemDecoded_data();
  void keepsTheBytesAndShowsThemDecoded();
  void aTextTooLargeForMemoryLeavesTheViewAsItWas();
  void copyAndSelectAllAreAvailableWithSelectionAndText();
  void copyPutsTheSelectionOnTheClipboardAsUnicode();
  void aTextSetBeforeTheViewShowsIsShownWhenItShows();
  void nothingTheUserDoesChangesTheText();
  void theFirstInitialUpdateMakesTheDocumentReadyOnce();
  void keysSelectAcrossLineEnds_data();
  void keysSelectAcrossLineEnds();
  void theMouseSelects();
  void keysKeepTheCursorInView();
  void aLongTextIsWrappedAsFarAsItIsShownTheRestLater();
  void aLongTextShowsAnyPlaceAtOnce();
  void tabStopsFollowTheFont();
  void longLinesWrapWithinTheWidth_data();
  void longLinesWrapWithinTheWidth();
  void wrappedLinesAreFilledAsTheToolkitFillsThem();
  void aTextBeforeThePassIsHeldNotShown();
  void thePlaceIsShownAgainInANewText_data();
  void thePlaceIsShownAgainInANewText();
};

void QuipsterViewTest::decodesCp932AsWindowsDoes_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("shown");

  QTest::newRow("nothing") << QByteArray() << QString();
  QTest::newRow("ASCII, backslash and tilde as themselves")
      << QByteArray("a\\b~c\x7f") << QString::fromUtf16(u"a\\b~c\x7f");
  QTest::newRow("a zero byte") << QByteArray("a\0b", 3) << (QString(u'a') + QChar(0) + u'b');
  QTest::newRow("half-width katakana") << QByteArray("\xA1\xB1\xDF") << QString::fromUtf16(u"\uFF61\uFF71\uFF9F");
  QTest::newRow("kana and kanji") << QByteArray("\x82\xA0\x83\x41\x8A\xBF\x8E\x9A") << QString::fromUtf8("あア漢字");
  QTest::newRow("prose, against the C library's encoder")
      << Bytes(Sjis("吾輩は猫である。名前はまだ無い。「ｶﾀｶﾅ」÷"))
      << QString::fromUtf8("吾輩は猫である。名前はまだ無い。「ｶﾀｶﾅ」÷");
  // Where Microsoft's table differs from JIS X 0208's own mapping.
  QTest::newRow("the code page's own symbols") << QByteArray("\x81\x5F\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA")
                                               << QString::fromUtf16(u"\uFF3C\uFF5E\u2225\uFF0D\uFFE0\uFFE1\uFFE2");
  QTest::newRow("NEC special characters")
      << QByteArray("\x87\x40\x87\x54\x87\x90\x87\x91") << QString::fromUtf16(u"\u2460\u2160\u2252\u2261");
  QTest::newRow("NEC-selected IBM extensions") << QByteArray("\xED\x40\xEE\xEF") << QString::fromUtf16(u"\u7E8A\u2170");
  QTest::newRow("IBM extensions") << QByteArray("\xFA\x40\xFA\x55\xFC\x4B")
                                  << QString::fromUtf16(u"\u2170\uFFE4\u9ED1");
  QTest::newRow("user-defined characters") << QByteArray("\xF0\x40\xF9\xFC") << QString::fromUtf16(u"\uE000\uE757");
  // A lead byte and the byte after it are one character, whatever follows.
  QTest::newRow("a lead byte before a blank") << QByteArray(
                                                     "\x81\x20"
                                                     "A")
                                              << QString::fromUtf16(u"\uFFFDA");
  QTest::newRow("a lead byte before a line end") << QByteArray(
                                                        "\x81\n"
                                                        "A")
                                                 << QString::fromUtf16(u"\uFFFDA");
  QTest::newRow("a lead byte before a lead byte") << QByteArray(
                                                         "\x81\x81"
                                                         "A")
                                                  << QString::fromUtf16(u"\uFF1DA");
  QTest::newRow("unassigned pairs") << QByteArray(
                                           "\x85\x40"
                                           "A"
                                           "\xEB\x40\x81\x7F\xFC\xFC")
                                    << QString::fromUtf16(u"\uFFFDA\uFFFD\uFFFD\uFFFD");
  QTest::newRow("a lead byte at the end") << QByteArray("A\x81") << QString::fromUtf16(u"A\uFFFD");
  QTest::newRow("the last lead byte at the end") << QByteArray("\x82\xA0\xFC") << QString::fromUtf16(u"\u3042\uFFFD");
  QTest::newRow("bytes that are no character") << QByteArray(
                                                      "\x80"
                                                      "A"
                                                      "\xA0\xFD\xFE\xFF")
                                               << QString::fromUtf16(u"\uFFFDA\uFFFD\uFFFD\uFFFD\uFFFD");
}

void QuipsterViewTest::decodesCp932AsWindowsDoes() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, shown);
  QCOMPARE(DecodeCp932(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))), shown);
}

// Every piece but the last ends with a line end that no pair takes as its
// second byte and that is not the CR of a CR LF; together they are the whole.
// Only the byte-order mark that begins the text is not shown.
// Every byte offset of a text made of known characters goes where the text
// decoded up to the start of its character ends.
void QuipsterViewTest::byteOffsetsGoToTheStartOfTheirCharacterAsShown() {
  const struct {
    CTextEncoding encoding;
    std::vector<std::string> characters;
  } cases[] = {
      {CTextEncoding::kCp932, {Sjis("一"), "a", "\x81\n", "\xB1", Sjis("行"), "\r", "\n", "\x81"}},  // a lead byte last
      {CTextEncoding::kUtf8, {"\xEF\xBB\xBF", "晴", "a", "\xF0\x9F\x8C\xB8", "\xEF\xBB\xBF", "\xFF", "れ"}},
  };
  for (const auto& c : cases) {
    std::string text;
    std::vector<std::size_t> starts;  // of the character each byte is in
    for (const std::string& character : c.characters) {
      starts.insert(starts.end(), character.size(), text.size());
      text += character;
    }
    starts.push_back(text.size());
    std::vector<std::size_t> offsets(text.size() + 1);
    for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = i;
    const std::vector<qsizetype> units = DecodedOffsets(text, c.encoding, offsets);
    QCOMPARE(units.size(), offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      QCOMPARE(units[i], DecodeText(std::string_view(text).substr(0, starts[i]), c.encoding).size());
    }
  }
}

void QuipsterViewTest::aTextDecodedInPiecesIsTheTextDecodedWhole() {
  const std::string kMarksBeginPieces = "a\n\xEF\xBB\xBF" "b\r\n\xEF\xBB\xBF\xEF\xBB\xBF" "c\r\xEF\xBB\xBF" "d";
  QCOMPARE(DecodeText("\xEF\xBB\xBF\xEF\xBB\xBF" + kMarksBeginPieces, CTextEncoding::kUtf8),
           QStringLiteral(u"\uFEFFa\n\uFEFFb\r\n\uFEFF\uFEFFc\r\uFEFFd"));  // fromUtf16 drops a first mark
  std::mt19937 random(7);
  std::string noise;
  for (int i = 0; i < 4000; ++i) {
    // Many line ends, lead bytes and UTF-8 lead and continuation bytes.
    static constexpr unsigned char kBytes[] = {'\r', '\n', 'a', 0x81, 0x82, 0xA0, 0xE3, 0x81, 0xBF, 0xF0, 0x9F, 0xFC};
    noise += static_cast<char>(kBytes[random() % sizeof kBytes]);
  }
  const std::string texts[] = {
      noise,
      "\xEF\xBB\xBF" + noise,                                     // a byte-order mark first
      "\xEF\xBB\xBF\xEF\xBB\xBF" + kMarksBeginPieces,                // marks that begin pieces too
      Sjis("一行目\r\n二行目\r三行目\n") + "\x81\n\x81\r\n\xE3\n",  // line ends taken by lead bytes
      "\r\n\r\n\r\r\n\n\r",
      "no line end at all",
  };
  for (const std::string& text : texts) {
    for (const CTextEncoding encoding : {CTextEncoding::kCp932, CTextEncoding::kUtf8}) {
      const QString whole = DecodeText(text, encoding);
      for (const std::size_t atLeast : {1u, 2u, 7u, 64u, 100000u}) {
        CTextPieces pieces(text, encoding);
        QString decoded;
        qsizetype pieceStart = 0;
        while (pieces.DecodeMore(decoded, atLeast)) {
          QVERIFY(decoded.size() >= pieceStart);
          if (pieceStart > 0) {  // the piece before ended well
            const QChar last = decoded[pieceStart - 1];
            const bool crLfCut = last == u'\r' && pieceStart < decoded.size() && decoded[pieceStart] == u'\n';
            QVERIFY2((last == u'\n' || last == u'\r') && !crLfCut, qPrintable(QString::number(atLeast)));
          }
          pieceStart = decoded.size();
        }
        QCOMPARE(decoded, whole);
        QCOMPARE(pieces.DecodedShare(), 1.0);
      }
    }
  }
}

void QuipsterViewTest::keepsTheBytesAndShowsThemDecoded_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("shown");

  QByteArray everyByte;
  for (int round = 0; round < 2; ++round) {
    for (int byte = 0; byte < 256; ++byte) everyByte.append(static_cast<char>(byte));
  }
  QTest::newRow("every byte value, zeros in the middle")
      << everyByte << DecodeCp932(std::string_view(everyByte.constData(), static_cast<std::size_t>(everyByte.size())));
  QTest::newRow("broken pairs") << QByteArray("\x81 A\x85\x40\r\n\x82")
                                << QString::fromUtf16(u"\uFFFDA\uFFFD\r\n\uFFFD");
  QTest::newRow("every kind of line end, kept")
      << QByteArray("a\r\r\nb\n\rc\r\n") << QStringLiteral("a\r\r\nb\n\rc\r\n");
}

void QuipsterViewTest::keepsTheBytesAndShowsThemDecoded() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, shown);
  CShownView shownView;
  CQuipsterView& view = shownView.view;
  view.SetText(Std(bytes), CTextEncoding::kCp932);
  QCOMPARE(Bytes(view.GetText()), bytes);
  QCOMPARE(view.DisplayedText(), shown);
}

void QuipsterViewTest::copyAndSelectAllAreAvailableWithSelectionAndText() {
  CShownView shownView;
  CQuipsterView& view = shownView.view;
  QSignalSpy copy(&view, &CQuipsterView::CopyAvailable);
  QSignalSpy selectAll(&view, &CQuipsterView::SelectAllAvailable);
  QVERIFY(!view.CanCopy());
  QVERIFY(!view.CanSelectAll());

  view.SetText("", CTextEncoding::kCp932);
  QVERIFY(copy.isEmpty());
  QVERIFY(selectAll.isEmpty());

  view.SetText("abc", CTextEncoding::kCp932);
  QVERIFY(!view.CanCopy());
  QVERIFY(view.CanSelectAll());
  QCOMPARE(Take(selectAll), QList<bool>{true});
  QVERIFY(copy.isEmpty());

  view.SelectAll();
  QVERIFY(view.CanCopy());
  QCOMPARE(view.SelectedText(), QStringLiteral("abc"));
  QCOMPARE(Take(copy), QList<bool>{true});

  view.SetText("xyz", CTextEncoding::kCp932);  // a new text comes unselected
  QVERIFY(!view.CanCopy());
  QCOMPARE(view.SelectedText(), QString());
  QCOMPARE(Take(copy), QList<bool>{false});
  QVERIFY(selectAll.isEmpty());

  QWidget* const keys = shownView.FocusTarget();
  QVERIFY(keys != nullptr);
  QTest::keySequence(keys, QKeySequence(QStringLiteral("Shift+Right")));
  QCOMPARE(view.SelectedText(), QStringLiteral("x"));
  QTest::keySequence(keys, QKeySequence(QStringLiteral("Right")));
  QCOMPARE(Take(copy), (QList<bool>{true, false}));

  view.SetText("", CTextEncoding::kCp932);
  QVERIFY(!view.CanSelectAll());
  QCOMPARE(Take(selectAll), QList<bool>{false});
  QVERIFY(copy.isEmpty());
}

void QuipsterViewTest::aTextSetBeforeTheViewShowsIsShownWhenItShows() {
  // A view not yet shown takes texts without decoding them (start-up sets
  // the file as read before the rewritten text), and tells what they are all
  // the same.
  CQuipsterView view;
  QSignalSpy selectAll(&view, &CQuipsterView::SelectAllAvailable);
  view.SetText("\xEF\xBB\xBF", CTextEncoding::kUtf8);  // a byte-order mark alone shows nothing
  QVERIFY(!view.CanSelectAll());
  view.SetText(Sjis("前"), CTextEncoding::kCp932);
  view.SetText("晴れ", CTextEncoding::kUtf8);
  QVERIFY(view.CanSelectAll());
  QCOMPARE(Take(selectAll), QList<bool>{true});
  view.resize(300, 200);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  QCOMPARE(view.DisplayedText(), QString::fromUtf8("晴れ"));
  QCOMPARE(view.GetText(), std::string("晴れ"));
  view.SelectAll();
  QCOMPARE(view.SelectedText(), QString::fromUtf8("晴れ"));
}

void QuipsterViewTest::copyPutsTheSelectionOnTheClipboardAsUnicode() {
  CShownView shownView;
  CQuipsterView& view = shownView.view;
  QClipboard* const clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("before"));
  view.SetText(Sjis("漢字ｶﾅ①") + "\x81\x20\r\n", CTextEncoding::kCp932);

  view.Copy();
  QCOMPARE(clipboard->text(), QStringLiteral("before"));  // nothing selected, nothing copied

  view.SelectAll();
  view.Copy();
  QCOMPARE(clipboard->text(), QString::fromUtf8("漢字ｶﾅ①") + QChar(0xFFFD) + QStringLiteral("\n"));  // LF here

  QWidget* const keys = shownView.FocusTarget();
  QVERIFY(keys != nullptr);
  QTest::keySequence(keys, QKeySequence(QStringLiteral("Ctrl+Home, Shift+Right, Shift+Right")));
  QTest::keySequence(keys, QKeySequence::Copy);
  QCOMPARE(clipboard->text(), QString::fromUtf8("漢字"));
}

void QuipsterViewTest::aTextTooLargeForMemoryLeavesTheViewAsItWas() {
  if (!CAddressSpaceLimit::Possible()) QSKIP("no address space limit under this sanitizer");
  CShownView shown;
  shown.view.SetText(Sjis("前の文章"), CTextEncoding::kCp932);
  // Room enough to copy the bytes, not to decode them as well.
  const std::string large(64 << 20, 'a');
  bool failed = false;
  {
    CAddressSpaceLimit limit(std::size_t{160} << 20);
    try {
      shown.view.SetText(large, CTextEncoding::kCp932);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  }
  QVERIFY(failed);
  QCOMPARE(shown.view.GetText(), Sjis("前の文章"));
  QCOMPARE(shown.view.DisplayedText(), QString::fromUtf8("前の文章"));
}

void QuipsterViewTest::nothingTheUserDoesChangesTheText() {
  CShownView shownView;
  CQuipsterView& view = shownView.view;
  const std::string bytes = Sjis("元のまま\r\n二行目");
  view.SetText(bytes, CTextEncoding::kCp932);
  view.OnInitialUpdate();
  QGuiApplication::clipboard()->setText(QString::fromUtf8("貼り付け"));
  QWidget* const keys = shownView.FocusTarget();
  QVERIFY(keys != nullptr);
  QCOMPARE(keys, view.focusProxy());

  QTest::keyClicks(keys, QStringLiteral("abc"));
  QCOMPARE(view.GetText(), bytes);
  for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Space}) {
    QTest::keyClick(keys, key);
    QCOMPARE(view.GetText(), bytes);
  }
  for (const QKeySequence::StandardKey edit : {QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo}) {
    QTest::keySequence(keys, edit);
    QCOMPARE(view.GetText(), bytes);
  }
  QTest::keySequence(keys, QKeySequence(QStringLiteral("Shift+Insert")));
  QCOMPARE(view.GetText(), bytes);

  // With the whole text selected.
  view.SelectAll();
  for (const QKeySequence::StandardKey edit : {QKeySequence::Cut, QKeySequence::Delete, QKeySequence::Paste}) {
    QTest::keySequence(keys, edit);
    QCOMPARE(view.GetText(), bytes);
  }
  QTest::keyClick(keys, Qt::Key_Backspace);
  QTest::keyClicks(keys, QStringLiteral("x"));
  QCOMPARE(view.GetText(), bytes);

  // Text from an input method, the middle button, a drop.
  QInputMethodEvent composed;
  composed.setCommitString(QString::fromUtf8("入力"));
  QCoreApplication::sendEvent(keys, &composed);
  QTest::mouseClick(&shownView.Viewport(), Qt::MiddleButton, {}, QPoint(10, 10));
  QMimeData dropped;
  dropped.setText(QString::fromUtf8("落とした"));
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&shownView.Viewport(), &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&shownView.Viewport(), &drop);
  QVERIFY(!drop.isAccepted());
  QCOMPARE(view.GetText(), bytes);
  QCOMPARE(view.DisplayedText(), QString::fromUtf8("元のまま\r\n二行目"));
}

void QuipsterViewTest::theFirstInitialUpdateMakesTheDocumentReadyOnce() {
  CTempDir dir;
  CMemorySettingsStore profile;
  // One rule that always fires: a second pass would show.
  profile.WriteString("Settings", "modeFilePath", dir.Write("m.mode", "b " + Sjis("。 （笑）") + "\n"));
  profile.WriteInt("Settings", "frequency", 4);
  CRecordedMessages messages;
  CEventLog log;
  CFakeWindow window(log);
  CQuipsterDoc document(profile, messages);
  CShownView shownView;
  CQuipsterView& view = shownView.view;
  view.SetDocument(&document);
  document.Attach(view, window);

  const std::string path = dir.Write("a.txt", Sjis("晴れ。"));
  QVERIFY(document.OnOpenDocument(path).ok());
  document.SetPathName(path);                              // as the single-document sequence does
  QCOMPARE(Bytes(view.GetText()), Bytes(Sjis("晴れ。")));  // the view is not ready yet: as read
  view.OnInitialUpdate();
  QVERIFY(document.IsViewReady());
  QCOMPARE(Bytes(view.GetText()), Bytes(Sjis("晴れ（笑）。")));
  QCOMPARE(view.DisplayedText(), QString::fromUtf8("晴れ（笑）。"));
  view.OnInitialUpdate();
  QCOMPARE(Bytes(view.GetText()), Bytes(Sjis("晴れ（笑）。")));
  QCOMPARE(std::count(log.events.begin(), log.events.end(), "progress shown"), 1);
  QVERIFY(messages.texts.empty());
}

void QuipsterViewTest::keysSelectAcrossLineEnds_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QKeySequence>("keys");  // from the start of the text
  QTest::addColumn<QString>("selected");

  const auto keys = [](const char* text) { return QKeySequence(QString::fromLatin1(text)); };
  QTest::newRow("a lone CR ends a line") << QByteArray("ab\rcd") << keys("Shift+Down") << QStringLiteral("ab\r");
  QTest::newRow("an LF ends a line") << QByteArray("ab\ncd") << keys("Shift+Down") << QStringLiteral("ab\n");
  QTest::newRow("a CR LF ends one line") << QByteArray("ab\r\ncd") << keys("Shift+Down") << QStringLiteral("ab\r\n");
  QTest::newRow("a CR before a CR LF is an empty line")
      << QByteArray("ab\r\r\ncd") << keys("Shift+Down, Shift+Down") << QStringLiteral("ab\r\r\n");
  QTest::newRow("End stops before the line end") << QByteArray("ab\r\ncd") << keys("Shift+End") << QStringLiteral("ab");
  QTest::newRow("Right steps over a CR LF at once")
      << QByteArray("ab\r\ncd") << keys("Shift+End, Shift+Right") << QStringLiteral("ab\r\n");
  QTest::newRow("Left steps back over a CR LF at once")
      << QByteArray("ab\r\ncd") << keys("Ctrl+End, Shift+Home, Shift+Left") << QStringLiteral("\r\ncd");
  QTest::newRow("Up keeps the column") << QByteArray("abc\r\ncd") << keys("Ctrl+End, Shift+Up")
                                       << QStringLiteral("c\r\ncd");
  QTest::newRow("a double-byte character is one step")
      << Bytes(Sjis("漢字")) << keys("Shift+Right") << QString::fromUtf8("漢");
  QTest::newRow("a broken pair is one step") << QByteArray("\x81 A") << keys("Shift+Right") << QString(QChar(0xFFFD));
  QTest::newRow("to the end of the text")
      << QByteArray("ab\r\ncd\r\n") << keys("Ctrl+Shift+End") << QStringLiteral("ab\r\ncd\r\n");
  QTest::newRow("a word and its blank") << QByteArray("hello world") << keys("Ctrl+Shift+Right")
                                        << QStringLiteral("hello ");
  QTest::newRow("Right without Shift leaves the selection at its end")
      << QByteArray("abc") << keys("Shift+Right, Right, Shift+Right") << QStringLiteral("b");
}

void QuipsterViewTest::keysSelectAcrossLineEnds() {
  QFETCH(QByteArray, bytes);
  QFETCH(QKeySequence, keys);
  QFETCH(QString, selected);
  CShownView shownView;
  shownView.view.SetText(Std(bytes), CTextEncoding::kCp932);
  QWidget* const target = shownView.FocusTarget();
  QVERIFY(target != nullptr);
  QTest::keySequence(target, keys);
  QCOMPARE(shownView.view.SelectedText(), selected);
}

void QuipsterViewTest::theMouseSelects() {
  CShownView shownView;
  CQuipsterView& view = shownView.view;
  QWidget& viewport = shownView.Viewport();
  view.SetText("hello world\r\nsecond line", CTextEncoding::kCp932);
  QSignalSpy copy(&view, &CQuipsterView::CopyAvailable);
  const QPoint inHello(8, 8);
  const QPoint pastTheEnd(viewport.width() - 2, viewport.height() - 2);

  QTest::mousePress(&viewport, Qt::LeftButton, {}, QPoint(1, 1));
  QMouseEvent drag(QEvent::MouseMove, QPointF(pastTheEnd), viewport.mapToGlobal(QPointF(pastTheEnd)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&viewport, &drag);
  QTest::mouseRelease(&viewport, Qt::LeftButton, {}, pastTheEnd);
  QCOMPARE(view.SelectedText(), view.DisplayedText());
  QCOMPARE(Take(copy), QList<bool>{true});

  QTest::mouseClick(&viewport, Qt::LeftButton, {}, inHello);  // a click drops the selection
  QVERIFY(!view.CanCopy());
  QCOMPARE(Take(copy), QList<bool>{false});

  QTest::mouseDClick(&viewport, Qt::LeftButton, {}, inHello);
  QCOMPARE(view.SelectedText(), QStringLiteral("hello"));

  QTest::mouseClick(&viewport, Qt::LeftButton, {}, QPoint(1, 1));
  QTest::mouseClick(&viewport, Qt::LeftButton, Qt::ShiftModifier, pastTheEnd);
  QCOMPARE(view.SelectedText(), view.DisplayedText());
}

void QuipsterViewTest::keysKeepTheCursorInView() {
  CShownView shownView;
  std::string lines;
  for (int line = 0; line < 500; ++line) lines += "line " + std::to_string(line) + "\r\n";
  shownView.view.SetText(lines, CTextEncoding::kCp932);
  QScrollBar* const bar = shownView.Area().verticalScrollBar();
  QVERIFY(bar->maximum() > 0);
  QWidget* const keys = shownView.FocusTarget();
  QVERIFY(keys != nullptr);

  QTest::keySequence(keys, QKeySequence::MoveToEndOfDocument);
  QCOMPARE(bar->value(), bar->maximum());
  QTest::keySequence(keys, QKeySequence::MoveToStartOfDocument);
  QCOMPARE(bar->value(), 0);
  QTest::keySequence(keys, QKeySequence::MoveToNextPage);
  QCOMPARE(bar->value(), bar->pageStep());
  QTest::keySequence(keys, QKeySequence(QStringLiteral("Shift+PgDown")));
  QCOMPARE(bar->value(), 2 * bar->pageStep());
  QCOMPARE(shownView.view.SelectedText().count(u'\n'), bar->pageStep());

  shownView.view.SetText(lines, CTextEncoding::kCp932);  // a new text shows from its start
  QCOMPARE(bar->value(), 0);
}

// At first only the lines on screen are wrapped: the scroll bar guesses
// the rest until they follow, a piece at a time, or are asked for. Lines
// that fit the width, one per text line, so the count is known.
void QuipsterViewTest::aLongTextIsWrappedAsFarAsItIsShownTheRestLater() {
  constexpr int kLines = 20000;
  std::string text;
  for (int line = 0; line < kLines; ++line) text += "line " + std::to_string(line) + "\r\n";
  const auto shownWithoutWaiting = [&](CQuipsterView& view) {
    view.resize(400, 300);
    view.SetText(text, CTextEncoding::kCp932);
    view.show();  // wraps what it shows; the event loop has not run
    return view.findChild<QAbstractScrollArea*>();
  };
  // The text's lines and the empty one after its last line end.
  const auto lastTop = [](const QScrollBar* bar) { return kLines + 1 - bar->pageStep(); };

  {  // the end of the text, asked for at once
    CQuipsterView view;
    QAbstractScrollArea* const area = shownWithoutWaiting(view);
    QScrollBar* const bar = area->verticalScrollBar();
    QTest::keySequence(area, QKeySequence::MoveToEndOfDocument);
    QCOMPARE(bar->maximum(), lastTop(bar));
    QCOMPARE(bar->value(), bar->maximum());
  }
  {  // a line far down, scrolled to before it was wrapped
    CQuipsterView view;
    QAbstractScrollArea* const area = shownWithoutWaiting(view);
    area->verticalScrollBar()->setValue(12345);
    QCOMPARE(area->verticalScrollBar()->value(), 12345);
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(1, 6));  // left of the first character
    QTest::keySequence(area, QKeySequence::SelectEndOfLine);
    QCOMPARE(view.SelectedText(), QStringLiteral("line 12345"));
  }
  {  // the rest, while the program waits
    CQuipsterView view;
    QScrollBar* const bar = shownWithoutWaiting(view)->verticalScrollBar();
    QTRY_COMPARE(bar->maximum(), lastTop(bar));
  }
}

// More text than the view wraps on to at once: Ctrl+End shows the last
// page without the lines above it, and Page Up, a resize, the scroll bar
// dragged half way down and Ctrl+Home each show the lines they should, as
// the place at the top and the line clicked there tell. One line a
// paragraph, so the places are known.
void QuipsterViewTest::aLongTextShowsAnyPlaceAtOnce() {
  constexpr int kLines = 40000;
  std::string text;
  for (int line = 0; line < kLines; ++line) text += "line " + std::to_string(100000 + line) + "\r\n";
  CShownView shownView;
  CQuipsterView& view = shownView.view;
  view.SetText(text, CTextEncoding::kCp932);
  QWidget* const keys = shownView.FocusTarget();
  QVERIFY(keys != nullptr);
  QScrollBar* const bar = shownView.Area().verticalScrollBar();
  const int page = bar->pageStep();
  using Place = CTextView::CPlace;
  // The line at the top, as a click left of it and Shift+End select it.
  const auto topLine = [&] {
    QTest::mouseClick(&shownView.Viewport(), Qt::LeftButton, {}, QPoint(1, 6));
    QTest::keySequence(keys, QKeySequence::SelectEndOfLine);
    return view.SelectedText();
  };
  const auto lineNumbered = [](std::size_t line) { return QStringLiteral("line %1").arg(100000 + line); };

  QTest::keySequence(keys, QKeySequence::MoveToEndOfDocument);
  QCOMPARE(bar->value(), bar->maximum());
  const std::size_t lastTop = kLines + 1 - static_cast<std::size_t>(page);  // the empty line after the last line end too
  QCOMPARE(view.Place(), (Place{lastTop, 0}));
  QTest::keySequence(keys, QKeySequence::MoveToPreviousPage);
  QCOMPARE(view.Place(), (Place{lastTop - static_cast<std::size_t>(page), 0}));
  QCOMPARE(topLine(), lineNumbered(lastTop - static_cast<std::size_t>(page)));

  view.resize(view.width() - 20, view.height());
  QCoreApplication::processEvents();
  QCOMPARE(view.Place(), (Place{lastTop - static_cast<std::size_t>(page), 0}));

  bar->setValue(bar->maximum() / 2);
  const std::size_t middle = view.Place().line;
  QVERIFY2(std::abs(static_cast<double>(middle) / kLines - 0.5) < 0.1, qPrintable(QString::number(middle)));
  QCOMPARE(view.Place().row, std::size_t{0});
  QCOMPARE(topLine(), lineNumbered(middle));

  QTest::keySequence(keys, QKeySequence::MoveToStartOfDocument);
  QCOMPARE(bar->value(), 0);
  QCOMPARE(view.Place(), Place{});
  QCOMPARE(topLine(), lineNumbered(0));
}

void QuipsterViewTest::tabStopsFollowTheFont() {
  CShownView shownView(600, 200);
  CQuipsterView& view = shownView.view;
  // Where the ink of a line ends: at its last character.
  const auto end = [&](const std::string& line) {
    view.SetText(line, CTextEncoding::kCp932);
    return shownView.Ink().right();
  };
  int previousTab = 0;
  for (const QFont& font : {view.font(), QFont(QStringLiteral("DejaVu Sans Mono"), 20)}) {
    view.setFont(font);
    const int tab = QFontMetrics(view.font()).averageCharWidth() * 8;
    QVERIFY(tab != previousTab);
    previousTab = tab;
    const int alone = end("X");
    QVERIFY(std::abs(end("\tX") - alone - tab) <= 1);
    QCOMPARE(end("ab\tX"), end("\tX"));  // stops, not widths
    QVERIFY(std::abs(end("\t\tX") - alone - 2 * tab) <= 1);
  }
}

void QuipsterViewTest::longLinesWrapWithinTheWidth_data() {
  QTest::addColumn<QByteArray>("unit");  // repeated into one long paragraph
  QTest::newRow("mixed scripts") << Bytes(
      Sjis("今日はGoogleのAPIを使って、ＡＢＣ（全角）とｶﾀｶﾅを表示しました。①②③ⅰⅱ≒∵ "));
  // Symbols at the start of a line take the font of the kana after them.
  QTest::newRow("symbols before kana") << Bytes(Sjis("①②③④⑤⑥⑦⑧⑨⑩…ーかな"));
}

void QuipsterViewTest::longLinesWrapWithinTheWidth() {
  QFETCH(QByteArray, unit);
  CShownView shownView;
  QWidget& viewport = shownView.Viewport();
  std::string paragraph;
  while (paragraph.size() < 4000) paragraph += Std(unit);
  shownView.view.SetText(paragraph, CTextEncoding::kCp932);
  // The text area ends a margin of 4 pixels before the viewport's edge;
  // at one width or another a line fills it up to its last pixels.
  for (int width = 290; width < 340; ++width) {
    shownView.view.resize(width, 300);
    QCoreApplication::processEvents();
    const QRect ink = shownView.Ink();
    QVERIFY2(ink.right() < viewport.width() - 4, qPrintable(QStringLiteral("view width %1").arg(width)));
    QVERIFY(ink.height() > viewport.height() / 2);  // the paragraph goes on below
    QVERIFY(!shownView.Area().horizontalScrollBar()->isVisible());
    QVERIFY(shownView.Area().verticalScrollBar()->isVisible());
    QVERIFY(shownView.Area().verticalScrollBar()->maximum() > 0);
  }
}

void QuipsterViewTest::wrappedLinesAreFilledAsTheToolkitFillsThem() {
  CShownView shownView(300, 200);
  CQuipsterView& view = shownView.view;
  QWidget& viewport = shownView.Viewport();
  const QString paragraph =
      QString::fromUtf8(
          "今日はGoogleのAPIを使って、ＡＢＣ（全角）とｶﾀｶﾅを表示しました。To be, or not to be:\tthat is the "
          "question.  「ええ、そうです」と彼は言った。Off by fifty, if any, stay shy of my Tiffany. ")
          .repeated(5);
  view.SetText(Sjis(paragraph.toStdString()), CTextEncoding::kCp932);
  QWidget* const keys = shownView.FocusTarget();
  QVERIFY(keys != nullptr);
  for (const QFont& font : {view.font(), QFont(QStringLiteral("IPAPGothic"), 11)}) {
    view.setFont(font);
    for (const int width : {250, 333, 420}) {
      view.resize(width, 200);
      QCoreApplication::processEvents();
      // QTextLayout's own lines in the text area, for the font as the view
      // draws it, without kerning and ligatures.
      QFont drawn = view.font();
      drawn.setStyleStrategy(QFont::PreferNoShaping);
      QTextLayout layout(paragraph, drawn, &viewport);
      QTextOption option;
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      option.setTabStopDistance(QFontMetrics(view.font()).averageCharWidth() * 8);
      layout.setTextOption(option);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(viewport.width() - 2 * 4);
      }
      layout.endLayout();
      QVERIFY(layout.lineCount() > 5);

      QTest::keySequence(keys, QKeySequence::MoveToStartOfDocument);
      for (int index = 0; index < layout.lineCount(); ++index) {
        const QTextLine line = layout.lineAt(index);
        QTest::keySequence(keys, QKeySequence(QStringLiteral("Home, Shift+End")));
        QCOMPARE(view.SelectedText(), paragraph.mid(line.textStart(), line.textLength()));
        QTest::keySequence(keys, QKeySequence::MoveToNextLine);
      }
    }
  }
}

QTEST_MAIN(QuipsterViewTest)
#include "quipster_view_test.moc"

// The file as read, before the pass rewrites it, is held and given out but
// not shown: the text shown stays, with its place, until the rewritten one
// comes.
void QuipsterViewTest::aTextBeforeThePassIsHeldNotShown() {
  CShownView shownView;
  CQuipsterView& view = shownView.view;
  view.SetText(Sjis("見せる。"), CTextEncoding::kCp932);
  view.SelectAll();
  const QRect ink = shownView.Ink();
  QVERIFY(!ink.isEmpty());
  QCOMPARE(view.SetTextBeforePass("\xE8\xAA\xAD\xE3\x82\x80 read", CTextEncoding::kUtf8), Sjis("見せる。"));
  QCOMPARE(view.GetText(), std::string("\xE8\xAA\xAD\xE3\x82\x80 read"));
  QCOMPARE(view.DisplayedText(), QString::fromUtf8("見せる。"));
  QCOMPARE(view.SelectedText(), QString::fromUtf8("見せる。"));
  QCOMPARE(shownView.Ink(), ink);
  view.SetText("rewritten", CTextEncoding::kCp932);
  QCOMPARE(view.DisplayedText(), QStringLiteral("rewritten"));
}

// Where the reader was (the line at the top, and the row of it when it is
// wrapped) is found again in another text, or its last line where it has
// fewer.
void QuipsterViewTest::thePlaceIsShownAgainInANewText_data() {
  QTest::addColumn<int>("lines");
  QTest::addColumn<int>("longEvery");  // every so many lines one wraps to several rows; 0: none
  QTest::addColumn<int>("topLine");
  QTest::addColumn<int>("topRow");
  QTest::addColumn<int>("shownLine");
  QTest::addColumn<int>("shownRow");
  QTest::newRow("a short line") << 200 << 0 << 120 << 0 << 120 << 0;
  QTest::newRow("a row within a wrapped line") << 200 << 5 << 60 << 2 << 60 << 2;
  QTest::newRow("more rows than the line has now") << 200 << 0 << 60 << 2 << 60 << 0;
  // The last line cannot come to the top: as far down as it goes.
  QTest::newRow("more lines than the text has now") << 30 << 0 << 120 << 0 << -1 << 0;
  QTest::newRow("the top") << 200 << 5 << 0 << 0 << 0 << 0;
}

void QuipsterViewTest::thePlaceIsShownAgainInANewText() {
  QFETCH(int, lines);
  QFETCH(int, longEvery);
  QFETCH(int, topLine);
  QFETCH(int, topRow);
  QFETCH(int, shownLine);
  QFETCH(int, shownRow);
  CShownView shownView(400, 200);
  CQuipsterView& view = shownView.view;
  std::string text;
  for (int line = 0; line < lines; ++line) {
    const bool wraps = longEvery > 0 && line % longEvery == 0;
    text += std::to_string(line);
    if (wraps) {
      for (int word = 0; word < 60; ++word) text += " word";
    }
    text += "\r\n";
  }
  view.SetText(text, CTextEncoding::kCp932);
  using Place = CTextView::CPlace;
  const Place wanted{static_cast<std::size_t>(topLine), static_cast<std::size_t>(topRow)};
  view.ShowPlace(wanted);
  if (shownLine < 0) {
    QScrollBar* const bar = shownView.Area().verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(bar->maximum() > 0);
  } else {
    const Place shown{static_cast<std::size_t>(shownLine), static_cast<std::size_t>(shownRow)};
    QCOMPARE(view.Place(), shown);
    // The caret went there too: a selection from it starts with that line.
    QTest::keySequence(shownView.FocusTarget(), QKeySequence(QStringLiteral("Shift+Right")));
    if (shownRow == 0) QCOMPARE(view.SelectedText(), QString::number(shownLine).left(1));
  }
  // A text set anew shows from its start.
  view.SetText(text, CTextEncoding::kCp932);
  QCOMPARE(view.Place(), Place{});
}
