#include "shell/text_layout.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

// Each line is drawn by a QTextLayout of its own, so the width of a line is
// what such a layout gives it. QTextLayout runs each character of a script of
// its own (kanji, kana, Latin, Greek, Cyrillic) through the font engine of its
// script, and a character of no script of its own (punctuation, digits, 「ー」,
// symbols, the private use area) through the engine of the run it is in: of
// the character with a script before it in the line, or, at the line's
// start, of the first one after it. The advances are measured that way and
// cached per engine and character.

namespace {

using enum CTextModel::Flag;

// The script and the flags of every UTF-16 unit, worked out once a run, a
// block of 256 units when first asked for: a megabyte of text asks for them
// half a million times, but holds units of a few blocks only. One thread.
class CUnitProperties {
 public:
  std::uint8_t Script(char16_t unit) const { return m_script[unit]; }
  std::uint8_t Flags(char16_t unit) const { return m_flags[unit]; }
  // Works the block of `unit` out, if it was not.
  void Need(char16_t unit) {
    const int block = unit >> 8;
    if (m_bReady[block]) return;
    for (char32_t each = static_cast<char32_t>(block) << 8, end = each + 256; each < end; ++each) {
      const QChar c(static_cast<char16_t>(each));
      m_script[each] = static_cast<std::uint8_t>(c.script());
      m_flags[each] = CTextModel::IsLineEnd(c) ? kLineEnd : c.isSpace() ? kSpace : 0;
    }
    m_bReady[block] = true;
  }

 private:
  bool m_bReady[256] = {};
  std::uint8_t m_script[0x10000];
  std::uint8_t m_flags[0x10000];
};

CUnitProperties& UnitProperties() {
  static const std::unique_ptr<CUnitProperties> properties = std::make_unique<CUnitProperties>();
  return *properties;
}

// The font engine QTextLayout uses for a run of a script: Latin and the
// scripts of no writing system share the common one.
int EngineScript(int script) { return script <= QChar::Script_Latin ? QChar::Script_Common : script; }

bool IsStrong(int script) { return script > QChar::Script_Common; }

}  // namespace

void CTextModel::Assign(QString decoded) {
  text = std::move(decoded);
  m_source = nullptr;
  // Room for all, filled only as far as analysed.
  flags.clear();
  scripts.clear();
  flags.reserve(static_cast<std::size_t>(text.size()));
  scripts.reserve(static_cast<std::size_t>(text.size()));
  m_nAnalysedTo = 0;
}

void CTextModel::Assign(CSource source, qsizetype capacity) {
  QString none;
  none.reserve(capacity);
  Assign(std::move(none));
  flags.reserve(static_cast<std::size_t>(capacity));
  scripts.reserve(static_cast<std::size_t>(capacity));
  m_source = std::move(source);
}

void CTextModel::Complete() {
  while (m_source) {
    if (!m_source(text)) m_source = nullptr;
  }
}

void CTextModel::AnalyseThrough(qsizetype position) {
  while (m_source && text.size() <= position) {
    if (!m_source(text)) m_source = nullptr;
  }
  const qsizetype size = text.size();
  const QChar* const chars = text.constData();
  CUnitProperties& properties = UnitProperties();
  std::vector<unsigned char> buffer;
  while (m_nAnalysedTo < size && m_nAnalysedTo <= position) {
    const qsizetype start = m_nAnalysedTo;
    qsizetype end = start;
    while (end < size && !IsLineEnd(chars[end])) ++end;
    const qsizetype filled = std::min(size, end + 1);  // the line end too
    flags.resize(static_cast<std::size_t>(filled));
    scripts.resize(static_cast<std::size_t>(filled));
    for (qsizetype i = start; i < filled; ++i) {
      const char16_t unit = chars[i].unicode();
      properties.Need(unit);
      scripts[static_cast<std::size_t>(i)] = properties.Script(unit);
      flags[static_cast<std::size_t>(i)] = properties.Flags(unit);
    }
    const qsizetype length = end - start;
    if (length > 1) {
      if (buffer.size() < static_cast<std::size_t>(length) + 1) buffer.resize(static_cast<std::size_t>(length) + 1);
      QTextBoundaryFinder finder(QTextBoundaryFinder::Line, chars + start, length, buffer.data(),
                                 static_cast<qsizetype>(buffer.size()));
      for (qsizetype at = finder.toNextBoundary(); at > 0 && at < length; at = finder.toNextBoundary()) {
        flags[static_cast<std::size_t>(start + at)] |= kBreakBefore;
      }
    }
    m_nAnalysedTo = filled;
  }
}

void CLineBreaker::SetFont(const QFont& font, const QPaintDevice* device) {
  // Without kerning and ligatures a line is as wide as its characters'
  // advances add up to, so the lines fill up exactly. (None of the scripts
  // of CP932 needs shaping.)
  m_font = font;
  m_font.setStyleStrategy(static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::PreferNoShaping));
  m_pDevice = device;
  const QFontMetrics metrics(font, device);
  m_nTabDistance = std::max(1, metrics.averageCharWidth() * 8);
  m_spaceWidth = QFontMetricsF(font, device).horizontalAdvance(u' ');
  m_option = QTextOption();
  m_option.setWrapMode(QTextOption::NoWrap);
  m_option.setTabStopDistance(m_nTabDistance);
  // One height for all lines, tall enough for the fallback fonts that the
  // characters of CP932 need as well.
  QTextLayout sample(QStringLiteral(u"Ag漢あアｱΩЖ①"), m_font, device);
  sample.beginLayout();
  const QTextLine line = sample.createLine();
  sample.endLayout();
  m_nAscent = static_cast<int>(std::ceil(std::max<qreal>(line.ascent(), metrics.ascent())));
  m_nLineHeight = m_nAscent + static_cast<int>(std::ceil(std::max<qreal>(line.descent(), metrics.descent())));
  m_nLineHeight = std::max(1, m_nLineHeight);
  m_tables.clear();
  m_tables.resize(QChar::ScriptCount);
}

CLineBreaker::CMetrics* CLineBreaker::Table(int engine) {
  std::unique_ptr<CMetrics[]>& table = m_tables[static_cast<std::size_t>(engine)];
  if (!table) table = std::make_unique<CMetrics[]>(0x10000);
  return table.get();
}

CLineBreaker::CMetrics CLineBreaker::Measure(int engine, QChar context, QChar c, bool strong) const {
  // The overhang is the larger of how far the glyph's box reaches past its
  // advance and how far QTextLayout takes a line's width past it (from the
  // font's right bearing). They differ where a glyph hinted to whole pixels
  // has an advance with a fraction.
  if (strong) {
    const QFontMetricsF metrics(m_font, m_pDevice);
    const qreal advance = metrics.horizontalAdvance(c);
    const qreal overhang = std::max({qreal{0}, metrics.boundingRect(c).right() - advance, -metrics.rightBearing(c)});
    return {static_cast<float>(advance), static_cast<float>(overhang)};
  }
  // In a layout, after a character of the run's script when there is one.
  QString text;
  if (engine != QChar::Script_Common) text += context;
  text += c;
  QTextLayout layout(text, m_font, m_pDevice);
  layout.setTextOption(m_option);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  const int at = static_cast<int>(text.size()) - 1;
  // From where its glyph stands to the end: no cursor stands before a
  // character that extends the one before it (ﾞ after ｶ).
  const qreal end = line.cursorToX(at + 1);
  qreal start = line.cursorToX(at);
  qreal right = line.naturalTextWidth();
  const QList<QGlyphRun> runs = layout.glyphRuns(at, 1);
  if (!runs.isEmpty() && !runs.front().glyphIndexes().isEmpty()) {
    const QGlyphRun& run = runs.front();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    start = positions.front().x();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      const QRectF box = run.rawFont().boundingRect(glyphs[i]);
      if (!box.isEmpty()) right = std::max(right, positions[i].x() + box.right());
    }
  }
  return {static_cast<float>(end - start), static_cast<float>(std::max<qreal>(0, right - end))};
}

qsizetype CLineBreaker::FitLine(const CTextModel& model, qsizetype start, qsizetype end, int script, QChar context,
                                qreal width) {
  const QChar* const text = model.text.constData();
  const std::uint8_t* const flags = model.flags.data();
  const std::uint8_t* const scripts = model.scripts.data();
  int engine = EngineScript(script);
  CMetrics* table = Table(engine);
  qreal x = 0;
  qsizetype lastBreak = start;
  for (qsizetype i = start; i < end; ++i) {
    const QChar c = text[i];
    const bool strong = IsStrong(scripts[i]);
    if (strong) {
      context = c;
      if (const int own = EngineScript(scripts[i]); own != engine) {
        engine = own;
        table = Table(engine);
      }
    }
    if (i > start && (flags[i] & kBreakBefore)) lastBreak = i;
    if (c == u'\t') {
      // To the next stop; white space like a blank.
      const qreal tab = m_nTabDistance;
      x = (std::floor(x / tab) + 1) * tab;
      continue;
    }
    CMetrics& metrics = table[c.unicode()];
    if (metrics.advance < 0) metrics = Measure(engine, context, c, strong);
    const qreal advance = metrics.advance;
    // White space hangs when the line ends after it; a control character
    // takes no room.
    if ((flags[i] & kSpace) || (metrics.advance == 0 && metrics.overhang == 0)) {
      x += advance;
      continue;
    }
    if (x + advance + metrics.overhang > width) {  // its ink stays within the line, too
      if (lastBreak > start) return lastBreak;
      return i > start ? i : start + 1;  // a word longer than the line; at least one character a line
    }
    x += advance;
  }
  return end;
}

std::vector<CLine> CLineBreaker::Wrap(CTextModel& model, qreal width, std::size_t maxLines) {
  std::vector<CLine> lines;
  CWrapCursor cursor;
  while (!cursor.done && lines.size() < maxLines) {
    WrapMore(model, width, cursor, lines, lines.size() + 1, 0);
  }
  if (lines.size() > maxLines) lines.resize(maxLines);
  return lines;
}

void CLineBreaker::WrapMore(CTextModel& model, qreal width, CWrapCursor& cursor, std::vector<CLine>& lines,
                            std::size_t count, qsizetype through) {
  while (!cursor.done && (lines.size() <= count || cursor.start <= through)) {
    if (cursor.paragraphEnd < 0) {  // a paragraph starts; the text may grow for it
      model.AnalyseThrough(cursor.start);
    }
    const QChar* const text = model.text.constData();
    const qsizetype size = model.text.size();
    if (cursor.paragraphEnd < 0) {
      const std::uint8_t* const flags = model.flags.data();
      qsizetype end = cursor.start;
      while (end < size && !(flags[end] & kLineEnd)) ++end;
      cursor.paragraphEnd = end;
      cursor.strongAt = cursor.start;
      if (cursor.start == end) lines.push_back({end, end});
    }
    const qsizetype start = cursor.start;
    const qsizetype end = cursor.paragraphEnd;
    if (start < end) {
      const std::uint8_t* const scripts = model.scripts.data();
      qsizetype& strongAt = cursor.strongAt;
      strongAt = std::max(strongAt, start);
      while (strongAt < end && !IsStrong(scripts[strongAt])) ++strongAt;
      const int script = strongAt < end ? int{scripts[strongAt]} : int{QChar::Script_Common};
      const QChar context = strongAt < end ? text[strongAt] : QChar();
      qsizetype lineEnd = FitLine(model, start, end, script, context, width);
      if (lineEnd <= strongAt && EngineScript(script) != QChar::Script_Common) {
        // The line ends before that character, so its layout runs them in
        // the common engine instead.
        const qsizetype common = FitLine(model, start, end, QChar::Script_Common, QChar(), width);
        if (common <= strongAt) lineEnd = common;
      }
      lines.push_back({start, lineEnd});
      cursor.start = lineEnd;
      if (lineEnd < end) continue;
    }
    // The paragraph is done: on past its line end.
    if (end == size) {
      cursor.done = true;
    } else {
      cursor.start = end + (text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n' ? 2 : 1);
      cursor.paragraphEnd = -1;
    }
  }
}

std::unique_ptr<QTextLayout> CLineBreaker::LayOut(const QString& text, CLine line) const {
  auto layout = std::make_unique<QTextLayout>(text.mid(line.start, line.end - line.start), m_font, m_pDevice);
  layout->setTextOption(m_option);
  layout->setCacheEnabled(true);
  layout->beginLayout();
  QTextLine only = layout->createLine();
  if (only.isValid()) only.setPosition(QPointF(0, 0));
  layout->endLayout();
  return layout;
}
