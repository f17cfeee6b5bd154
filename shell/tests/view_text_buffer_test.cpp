// A text view's text with no widget: the bytes it holds, and their decoding
// put off until asked for and then done as far as asked.

#include "shell/view_text_buffer.h"

#include <QStringList>
#include <QTest>
#include <string>

namespace {

// Far more than a piece of decoding: CP932 lines, each with a line end.
std::string LongCp932() {
  std::string text;
  while (text.size() < 300'000) text += "\x82\xA0\x8A\xBF line\r\n";  // あ漢 line
  return text;
}

// A buffer that records what its listener is told.
class CToldBuffer {
 public:
  CToldBuffer() {
    buffer.SetDecodingListener([this](const QString& before) { told.append(before); });
  }
  CViewTextBuffer buffer;
  QStringList told;
};

}  // namespace

class ViewTextBufferTest : public QObject {
  Q_OBJECT

 private slots:
  void aTextIsDecodedOnlyAsFarAsAsked();
  void whetherATextShowsAnythingIsToldWithoutDecodingIt_data();
  void whetherATextShowsAnythingIsToldWithoutDecodingIt();
  void bytesHeldBeforeAnotherTextKeepTheTextShown();
};

void ViewTextBufferTest::aTextIsDecodedOnlyAsFarAsAsked() {
  CToldBuffer told;
  CViewTextBuffer& buffer = told.buffer;
  std::string bytes = "before";
  buffer.TakeDecoded(bytes, CTextEncoding::kCp932);
  QVERIFY(bytes.empty());  // what it held before: nothing

  const std::string text = LongCp932();
  bytes = text;
  buffer.TakeUndecoded(bytes, CTextEncoding::kCp932);
  QCOMPARE(bytes, std::string("before"));
  QCOMPARE(buffer.Bytes(), text);
  QCOMPARE(buffer.DecodedShare(), 0.0);
  QVERIFY(told.told.isEmpty());

  CTextModel& shown = buffer.Shown();
  QCOMPARE(told.told, QStringList{QStringLiteral("before")});  // once, as decoding starts
  shown.AnalyseParagraphAt(0);
  QVERIFY(!shown.text.isEmpty());
  QVERIFY(buffer.DecodedShare() > 0.0 && buffer.DecodedShare() < 0.5);
  const QString whole = DecodeText(text, CTextEncoding::kCp932);
  QVERIFY(whole.startsWith(shown.text));
  QVERIFY(shown.text.size() < whole.size());

  QCOMPARE(buffer.Whole().text, whole);
  QCOMPARE(&buffer.Whole(), &shown);
  QCOMPARE(buffer.DecodedShare(), 1.0);
  QCOMPARE(told.told.size(), 1);
}

void ViewTextBufferTest::whetherATextShowsAnythingIsToldWithoutDecodingIt_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("utf8");
  QTest::addColumn<bool>("showsAnything");
  QTest::newRow("nothing") << QByteArray() << false << false;
  QTest::newRow("a UTF-8 byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << true << false;
  QTest::newRow("the same bytes in CP932") << QByteArray("\xEF\xBB\xBF") << false << true;
  QTest::newRow("a byte-order mark and a letter") << QByteArray(
                                                         "\xEF\xBB\xBF"
                                                         "a")
                                                  << true << true;
  QTest::newRow("a line end") << QByteArray("\n") << false << true;
}

void ViewTextBufferTest::whetherATextShowsAnythingIsToldWithoutDecodingIt() {
  QFETCH(QByteArray, bytes);
  QFETCH(bool, utf8);
  QFETCH(bool, showsAnything);
  CToldBuffer told;
  std::string held = bytes.toStdString();
  const CTextEncoding encoding = utf8 ? CTextEncoding::kUtf8 : CTextEncoding::kCp932;
  told.buffer.TakeUndecoded(held, encoding);
  QCOMPARE(told.buffer.ShowsAnything(), showsAnything);
  QVERIFY(told.told.isEmpty());
  QCOMPARE(!told.buffer.Whole().text.isEmpty(), showsAnything);  // and decoded, the same
  QCOMPARE(told.buffer.ShowsAnything(), showsAnything);
}

// The file as read before the pass: held and given back, while the text
// shown stays as far as it was decoded.
void ViewTextBufferTest::bytesHeldBeforeAnotherTextKeepTheTextShown() {
  CViewTextBuffer buffer;
  const std::string shownBytes = LongCp932();
  std::string bytes = shownBytes;
  buffer.TakeUndecoded(bytes, CTextEncoding::kCp932);
  buffer.Shown().AnalyseParagraphAt(0);

  bytes = "\xE8\xAA\xAD read";
  buffer.TakeKeepingShown(bytes, CTextEncoding::kUtf8);
  QCOMPARE(bytes, shownBytes);
  QCOMPARE(buffer.Bytes(), std::string("\xE8\xAA\xAD read"));
  QCOMPARE(buffer.Encoding(), CTextEncoding::kUtf8);
  const QString shown = buffer.Whole().text;
  const QString whole = DecodeText(shownBytes, CTextEncoding::kCp932);
  QVERIFY(!shown.isEmpty());
  QVERIFY(shown.size() < whole.size());  // the rest is not decoded for nothing
  QVERIFY(whole.startsWith(shown));
  QVERIFY(buffer.ShowsAnything());
}

QTEST_GUILESS_MAIN(ViewTextBufferTest)
#include "view_text_buffer_test.moc"
