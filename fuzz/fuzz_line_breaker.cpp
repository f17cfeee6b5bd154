// The viewer's piece-wise decoding and its line breaker, on any bytes:
// - the pieces decoded one after the other are the text decoded whole, and
//   each but the last ends with a line end that is not the CR of a CR LF;
// - a text that comes a piece at a time wraps as the whole does;
// - the lines do not depend on what was measured before: a breaker that
//   has wrapped other texts wraps as a new one does, and a wrap resumed at
//   any line's start goes on with the same lines;
// - no line of more than one grapheme cluster (as the breaker finds them)
//   paints any pixel at or past the width, painted as the view paints it.
//
// Input: two header bytes, then the text. The first byte gives the width
// (16 to 526 pixels); of the second, bit 0 takes the text as UTF-8 (else
// CP932), bits 1 and 2 choose one of four fonts, the rest the least length
// of a piece (1 to 94 bytes).

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/qt/text_display.h"
#include "fuzz/fuzz_support.h"
#include "shell/text_layout.h"
#include "testing/painted_right.h"

namespace {

// Every line is painted: keep the texts short.
constexpr std::size_t kMaxText = 1500;
constexpr std::size_t kHeader = 2;
// How many line starts a wrap is resumed at, and how many lines it goes on.
constexpr std::size_t kResumes = 24;
constexpr std::size_t kResumedLines = 6;

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

std::string Describe(const std::vector<CLine>& lines) {
  std::string described;
  for (const CLine& line : lines) described += std::to_string(line.start) + "-" + std::to_string(line.end) + " ";
  return described;
}

void ExpectSameLines(const char* what, const std::vector<CLine>& expected, const std::vector<CLine>& got) {
  const auto same = [](const CLine& a, const CLine& b) { return a.start == b.start && a.end == b.end; };
  if (!std::equal(expected.begin(), expected.end(), got.begin(), got.end(), same)) {
    fuzz_support::Fail(what, Describe(expected), Describe(got));
  }
}

void EnsureApplication() {
  if (QGuiApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_line_breaker";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}

QFont FontNumbered(int number) {
  struct CNamedFont {
    const char* family;
    int pixels;
  };
  static constexpr std::array<CNamedFont, 3> kNamed = {
      CNamedFont{"IPAGothic", 13}, CNamedFont{"DejaVu Sans", 15}, CNamedFont{"IPAMincho", 11}};
  if (number == 0) return QFont();  // the toolkit's default
  QFont font(QString::fromLatin1(kNamed[static_cast<std::size_t>(number - 1)].family));
  font.setPixelSize(kNamed[static_cast<std::size_t>(number - 1)].pixels);
  return font;
}

// One breaker per font that lives through the whole run.
CLineBreaker& WarmBreaker(int font) {
  static std::array<std::unique_ptr<CLineBreaker>, 4> breakers;
  std::unique_ptr<CLineBreaker>& breaker = breakers[static_cast<std::size_t>(font)];
  if (!breaker) {
    breaker = std::make_unique<CLineBreaker>();
    breaker->SetFont(FontNumbered(font), nullptr);
  }
  return *breaker;
}

// The pieces one after the other, checked as they come.
QString DecodedInPieces(std::string_view bytes, CTextEncoding encoding, std::size_t atLeast) {
  CTextPieces pieces(bytes, encoding);
  QString decoded;
  qsizetype pieceStart = 0;
  while (pieces.DecodeMore(decoded, atLeast)) {
    if (pieceStart > 0) {
      const QChar last = decoded[pieceStart - 1];
      const bool crLfCut = last == u'\r' && pieceStart < decoded.size() && decoded[pieceStart] == u'\n';
      if (!CTextModel::IsLineEnd(last) || crLfCut) {
        fuzz_support::Fail("a piece ends elsewhere than after a line end", "a line end",
                           Utf8(decoded.mid(pieceStart - 1, 2)));
      }
    }
    pieceStart = decoded.size();
  }
  if (pieces.DecodedShare() != 1.0) {
    fuzz_support::Fail("not all was decoded", "1", std::to_string(pieces.DecodedShare()));
  }
  return decoded;
}

// The same lines from a model that gets its text a piece at a time, wrapped
// a line at a time as the view asks.
std::vector<CLine> WrappedAsItComes(CLineBreaker& breaker, std::string_view bytes, CTextEncoding encoding,
                                    std::size_t atLeast, qreal width, const QString& whole) {
  CTextPieces pieces(bytes, encoding);
  CTextModel model;
  model.Assign([&](QString& text) { return pieces.DecodeMore(text, atLeast); }, static_cast<qsizetype>(bytes.size()));
  std::vector<CLine> lines;
  CWrapCursor cursor;
  while (!cursor.done) breaker.WrapMore(model, width, cursor, lines, lines.size() + 1, -1);
  model.Complete();
  if (model.text != whole) fuzz_support::Fail("the text that came in pieces differs", Utf8(whole), Utf8(model.text));
  return lines;
}

// A cursor at `start`, a line's start, as if the wrap had got there.
CWrapCursor CursorAt(const CTextModel& model, qsizetype start) {
  CWrapCursor cursor;
  cursor.start = start;
  cursor.strongAt = start;
  if (start > 0 && !CTextModel::IsLineEnd(model.text[start - 1])) {
    qsizetype end = start;
    while (end < model.text.size() && !CTextModel::IsLineEnd(model.text[end])) ++end;
    cursor.paragraphEnd = end;
  }
  return cursor;
}

void ExpectSameWhenResumed(CLineBreaker& breaker, CTextModel& model, qreal width, const std::vector<CLine>& lines) {
  const std::size_t step = std::max<std::size_t>(1, lines.size() / kResumes);
  for (std::size_t first = 0; first < lines.size(); first += step) {
    CWrapCursor cursor = CursorAt(model, lines[first].start);
    std::vector<CLine> resumed;
    breaker.WrapMore(model, width, cursor, resumed, kResumedLines - 1, -1);
    const std::size_t compared = std::min(lines.size() - first, kResumedLines);
    resumed.resize(std::min(resumed.size(), compared));
    const std::vector<CLine> expected(lines.begin() + static_cast<std::ptrdiff_t>(first),
                                      lines.begin() + static_cast<std::ptrdiff_t>(first + compared));
    ExpectSameLines("a wrap resumed at a line's start differs", expected, resumed);
  }
}

// As the breaker finds clusters: the toolkit's own rules for scripts such
// as Devanagari find them differently in a line alone than in its paragraph.
bool HoldsMoreThanOneCluster(const CTextModel& model, CLine line) {
  for (qsizetype at = line.start + 1; at < line.end; ++at) {
    if (!(model.flags[static_cast<std::size_t>(at)] & CTextModel::kJoinsPrevious)) return true;
  }
  return false;
}

void ExpectWithinWidth(const CLineBreaker& breaker, const CTextModel& model, const std::vector<CLine>& lines,
                       int width) {
  for (const CLine& line : lines) {
    if (!HoldsMoreThanOneCluster(model, line)) continue;
    const QString shown = model.text.mid(line.start, line.end - line.start);
    const int right = PaintedRight(*breaker.LayOut(model.text, line), width);
    if (right > width) {
      fuzz_support::Fail("a line paints past the width", std::to_string(width) + " pixels: " + Utf8(shown),
                         std::to_string(right) + " pixels");
    }
  }
}

}  // namespace

// Qt's font database holds fontconfig's patterns to the end, where nothing
// frees them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  EnsureApplication();
  const int width = 16 + 2 * data[0];
  const CTextEncoding encoding = (data[1] & 1) != 0 ? CTextEncoding::kUtf8 : CTextEncoding::kCp932;
  const int font = (data[1] >> 1) & 3;
  const std::size_t atLeast = 1 + 3 * static_cast<std::size_t>(data[1] >> 3);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + kHeader, std::min(size - kHeader, kMaxText));

  const QString whole = DecodeText(bytes, encoding);
  const QString pieces = DecodedInPieces(bytes, encoding, atLeast);
  if (pieces != whole) fuzz_support::Fail("the pieces differ from the whole", Utf8(whole), Utf8(pieces));

  CLineBreaker fresh;
  fresh.SetFont(FontNumbered(font), nullptr);
  CTextModel model;
  model.Assign(whole);
  const std::vector<CLine> lines = fresh.Wrap(model, width);
  CLineBreaker& warm = WarmBreaker(font);
  ExpectSameLines("a breaker that measured other texts wraps otherwise", lines, warm.Wrap(model, width));
  ExpectSameLines("the text in pieces wraps otherwise", lines,
                  WrappedAsItComes(warm, bytes, encoding, atLeast, width, whole));
  ExpectSameWhenResumed(warm, model, width, lines);
  ExpectWithinWidth(fresh, model, lines, width);
  return 0;
}
