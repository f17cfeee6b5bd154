#include "shell/text_layout.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

// Each line is drawn by a QTextLayout of its own, so the width of a line is
// what such a layout gives it. QTextLayout runs each character of a script of
// its own (kanji, kana, Latin, Greek, Cyrillic, Hebrew) through the font
// engine of its script, and a character of no script of its own
// (punctuation, digits, 「ー」, symbols, the private use area) or a combining
// mark through the engine of the run it is in: of the character with a
// script before it in the line, or, at the line's start, of the first one
// after it. Without shaping it draws each code point's glyph at the pen and
// moves the pen by its advance, so the width of a cluster in a run is the
// width of the run's character and the cluster less that of the character.
// Clusters are measured that way and cached per engine and cluster.

namespace {

using enum CTextModel::Flag;

// The flags of a code point that the line breaker needs.
std::uint8_t FlagsOf(char32_t c) {
  std::uint8_t flags = c == u'\r' || c == u'\n' ? kLineEnd : QChar::isSpace(c) ? kSpace : 0;
  switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: flags |= kMark; break;
    default: break;
  }
  switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirFSI: flags |= kRightToLeft; break;
    default: break;
  }
  return flags;
}

// Units in these ranges may be grapheme clusters of their own (the rest of
// the world's scripts are analysed with the toolkit's rules).
bool MayStandAlone(char32_t unit) {
  return unit < 0x0590 || (unit >= 0x2000 && unit < 0xA4D0) || (unit >= 0xF900 && unit < 0xFB00) ||
         (unit >= 0xFE10 && unit < 0xFFF0);
}

// A flag of CUnitProperties, never of the model: the unit may form a
// grapheme cluster with a neighbour (ﾞ, an accent, a surrogate, a letter of
// a script with clusters of its own).
constexpr std::uint8_t kMayJoin = 128;

// The script, the flags and the grapheme joining of every UTF-16 unit,
// worked out once a run, a block of 256 units when first asked for: a
// megabyte of text asks for them half a million times, but holds units of a
// few blocks only. One thread.
class CUnitProperties {
 public:
  std::uint8_t Script(char16_t unit) const { return m_script[unit]; }
  // The model's flags and kMayJoin.
  std::uint8_t Flags(char16_t unit) const { return m_flags[unit]; }
  bool MayJoin(char16_t unit) const { return (m_flags[unit] & kMayJoin) != 0; }
  // Works the block of `unit` out, if it was not.
  void Need(char16_t unit) {
    const int block = unit >> 8;
    if (m_bReady[block]) return;
    for (char32_t each = static_cast<char32_t>(block) << 8, end = each + 256; each < end; ++each) {
      m_script[each] = static_cast<std::uint8_t>(QChar::script(each));
      m_flags[each] = FlagsOf(each);
    }
    FindJoiners(static_cast<char32_t>(block) << 8);
    m_bReady[block] = true;
  }

 private:
  // A unit stands alone where the toolkit finds a grapheme boundary on both
  // sides of it in "a", the unit, "a".
  void FindJoiners(char32_t first) {
    QString probe(u'a');
    for (char32_t unit = first; unit < first + 256; ++unit) {
      const bool candidate = MayStandAlone(unit) && !QChar::isSurrogate(unit);
      probe += candidate ? QChar(static_cast<char16_t>(unit)) : QChar(u'a');
      probe += u'a';
    }
    std::vector<bool> boundary(static_cast<std::size_t>(probe.size()) + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, probe);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
      boundary[static_cast<std::size_t>(at)] = true;
    }
    for (char32_t unit = first; unit < first + 256; ++unit) {
      const std::size_t at = 1 + 2 * (unit - first);
      if (!MayStandAlone(unit) || QChar::isSurrogate(unit) || !boundary[at] || !boundary[at + 1]) {
        m_flags[unit] |= kMayJoin;
      }
    }
  }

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

bool HasScript(int script) { return script > QChar::Script_Common; }

// The scripts QTextLayout shapes even without shaping asked for: their
// glyphs depend on their neighbours, so their widths do not add up.
bool IsShaped(int script) {
  return (script >= QChar::Script_Syriac && script <= QChar::Script_Sinhala) || script == QChar::Script_Khmer ||
         script == QChar::Script_Nko;
}

// The code point at `at`, and how many units it takes.
std::pair<char32_t, qsizetype> CodePointAt(const QChar* text, qsizetype at, qsizetype end) {
  if (text[at].isHighSurrogate() && at + 1 < end && text[at + 1].isLowSurrogate()) {
    return {QChar::surrogateToUcs4(text[at], text[at + 1]), 2};
  }
  return {text[at].unicode(), 1};
}

// The character that the characters of no script in a run of `script` are
// measured after, the same one every time: a letter of the script, if it
// has one. None where no run has begun (a line with no character of a
// script). One thread.
QStringView RunContext(int script) {
  if (!HasScript(script)) return {};
  static std::array<QString, QChar::ScriptCount> contexts;
  QString& context = contexts[static_cast<std::size_t>(script)];
  if (context.isNull()) {
    char32_t any = 0;
    for (char32_t c = 0x21; c <= QChar::LastValidCodePoint && context.isNull(); ++c) {
      if (QChar::script(c) != script) continue;
      if (any == 0) any = c;
      if (QChar::isLetter(c)) context = QString::fromUcs4(&c, 1);
    }
    if (context.isNull()) context = QString::fromUcs4(&any, 1);
  }
  return context;
}

// Pixels in the layout's 64ths, rounded up (its own values are whole 64ths,
// and stay as they are).
std::int32_t SixtyFourthsUp(qreal pixels) { return static_cast<std::int32_t>(std::ceil(pixels * 64 - 1e-6)); }

// How far ink reaches past the pen, in 64ths: no less than none, no more
// than 512 pixels.
std::int16_t OverhangOf(qreal pixels) {
  return static_cast<std::int16_t>(
      std::clamp<std::int32_t>(SixtyFourthsUp(pixels), 0, std::numeric_limits<std::int16_t>::max()));
}

// Where the glyphs of some characters of a left-to-right line start (the
// leftmost of them), and how far right their boxes reach.
struct CInk {
  qreal start;
  qreal right;
};

// That of [from, from + length); nothing if they have no ink. (The glyph
// runs come in no particular order: one per font.)
std::optional<CInk> InkOf(const QTextLayout& layout, qsizetype from, qsizetype length) {
  std::optional<qreal> start;
  std::optional<qreal> right;
  for (const QGlyphRun& run : layout.glyphRuns(static_cast<int>(from), static_cast<int>(length))) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      start = std::min(start.value_or(positions[i].x()), positions[i].x());
      const QRectF box = run.rawFont().boundingRect(glyphs[i]);
      if (box.isEmpty()) continue;
      const qreal reach = positions[i].x() + box.right();
      right = right ? std::max(*right, reach) : reach;
    }
  }
  if (!right) return std::nullopt;
  return CInk{*start, *right};
}

// Where the grapheme cluster that starts at `at` ends.
qsizetype ClusterEnd(const std::uint8_t* flags, qsizetype at, qsizetype end) {
  qsizetype next = at + 1;
  while (next < end && (flags[next] & kJoinsPrevious)) ++next;
  return next;
}

// The direction QTextLayout gives a line: that of its first strong
// character outside isolates, left to right if there is none.
class CLineDirection {
 public:
  bool IsKnown() const { return m_base != Base::kUnknown; }
  bool IsRightToLeft() const { return m_base == Base::kRightToLeft; }
  void Take(char32_t c) {
    if (m_base != Base::kUnknown) return;
    switch (QChar::direction(c)) {
      case QChar::DirL:
        if (m_nIsolates == 0) m_base = Base::kLeftToRight;
        break;
      case QChar::DirR:
      case QChar::DirAL:
        if (m_nIsolates == 0) m_base = Base::kRightToLeft;
        break;
      case QChar::DirLRI:
      case QChar::DirRLI:
      case QChar::DirFSI: ++m_nIsolates; break;
      case QChar::DirPDI:
        if (m_nIsolates > 0) --m_nIsolates;
        break;
      default: break;
    }
  }

 private:
  enum class Base { kUnknown, kLeftToRight, kRightToLeft };
  Base m_base = Base::kUnknown;
  int m_nIsolates = 0;
};

// Where a paragraph's grapheme clusters join units, around the units that
// may join: the toolkit's rules reach no further than the neighbours of such
// units, so each run of them is analysed with one unit more on either side.
void MarkClusters(const QChar* chars, std::uint8_t* flags, qsizetype start, qsizetype end,
                  std::vector<unsigned char>& buffer) {
  const CUnitProperties& properties = UnitProperties();
  for (qsizetype at = start; at < end;) {
    if (!properties.MayJoin(chars[at].unicode())) {
      ++at;
      continue;
    }
    qsizetype runEnd = at + 1;
    while (runEnd < end && properties.MayJoin(chars[runEnd].unicode())) ++runEnd;
    const qsizetype from = std::max(start, at - 1);
    const qsizetype to = std::min(end, runEnd + 1);
    if (buffer.size() < static_cast<std::size_t>(to - from) + 1) buffer.resize(static_cast<std::size_t>(to - from) + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, chars + from, to - from, buffer.data(),
                               static_cast<qsizetype>(buffer.size()));
    qsizetype previous = 0;
    for (qsizetype boundary = finder.toNextBoundary(); boundary > 0; boundary = finder.toNextBoundary()) {
      for (qsizetype inside = previous + 1; inside < boundary; ++inside) flags[from + inside] |= kJoinsPrevious;
      previous = boundary;
    }
    // The toolkit's rules for scripts such as Devanagari cut surrogate pairs
    // of the characters of no script after them.
    for (qsizetype inside = from + 1; inside < to; ++inside) {
      if (chars[inside].isLowSurrogate() && chars[inside - 1].isHighSurrogate()) flags[inside] |= kJoinsPrevious;
    }
    at = runEnd;
  }
}

}  // namespace

CUnitTable::CUnitTable(std::size_t size) : m_nSize(size) {
  if (size == 0) return;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  m_nMapped = (size + page - 1) / page * page;
  void* const mapped = ::mmap(nullptr, m_nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  m_pBytes = static_cast<std::uint8_t*>(mapped);
}

CUnitTable::~CUnitTable() {
  if (m_pBytes != nullptr) ::munmap(m_pBytes, m_nMapped);
}

CUnitTable::CUnitTable(CUnitTable&& other) noexcept
    : m_pBytes(std::exchange(other.m_pBytes, nullptr)),
      m_nSize(std::exchange(other.m_nSize, 0)),
      m_nMapped(std::exchange(other.m_nMapped, 0)) {}

CUnitTable& CUnitTable::operator=(CUnitTable&& other) noexcept {
  CUnitTable gone(std::move(*this));
  m_pBytes = std::exchange(other.m_pBytes, nullptr);
  m_nSize = std::exchange(other.m_nSize, 0);
  m_nMapped = std::exchange(other.m_nMapped, 0);
  return *this;
}

void CUnitTable::Forget(std::size_t from, std::size_t to) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t first = (from + page - 1) / page * page;
  const std::size_t last = std::min(to, m_nSize) / page * page;
  if (last > first) ::madvise(m_pBytes + first, last - first, MADV_DONTNEED);
}

namespace {

// Whether a paragraph starts at `at`, after a line end (the text's end, a
// QString's terminating zero, stops a CR LF there): not between the CR and
// the LF of a CR LF.
bool StartsParagraph(const QChar* chars, qsizetype at) {
  return CTextModel::IsLineEnd(chars[at - 1]) && !(chars[at - 1] == u'\r' && chars[at] == u'\n');
}

}  // namespace

void CTextModel::Assign(QString decoded) {
  // What may run out of memory comes first.
  CUnitTable newFlags(static_cast<std::size_t>(decoded.size()));
  CUnitTable newScripts(static_cast<std::size_t>(decoded.size()));
  text = std::move(decoded);
  flags = std::move(newFlags);
  scripts = std::move(newScripts);
  m_analysed.clear();
  m_nAnalysedUnits = 0;
  m_source = nullptr;
}

void CTextModel::Assign(CSource source, qsizetype capacity) {
  QString none;
  none.reserve(capacity);
  CUnitTable newFlags(static_cast<std::size_t>(capacity));
  CUnitTable newScripts(static_cast<std::size_t>(capacity));
  text = std::move(none);
  flags = std::move(newFlags);
  scripts = std::move(newScripts);
  m_analysed.clear();
  m_nAnalysedUnits = 0;
  m_source = std::move(source);
}

void CTextModel::EnsureRoom(qsizetype units) {
  if (static_cast<std::size_t>(units) <= flags.size()) return;
  // More text than room was set aside for: tables that fit it, none of it
  // analysed.
  CUnitTable newFlags(static_cast<std::size_t>(units));
  CUnitTable newScripts(static_cast<std::size_t>(units));
  flags = std::move(newFlags);
  scripts = std::move(newScripts);
  m_analysed.clear();
  m_nAnalysedUnits = 0;
}

void CTextModel::Complete() {
  while (m_source) {
    if (!m_source(text)) m_source = nullptr;
  }
  EnsureRoom(text.size());
}

void CTextModel::DecodeThrough(qsizetype position) {
  while (m_source && text.size() <= position) {
    if (!m_source(text)) m_source = nullptr;
  }
  EnsureRoom(text.size());
}

qsizetype CTextModel::ParagraphStart(qsizetype position) const {
  qsizetype at = std::clamp<qsizetype>(position, 0, text.size());
  while (at > 0 && !StartsParagraph(text.constData(), at)) --at;
  return at;
}

bool CTextModel::IsAnalysed(qsizetype position) const {
  auto run = m_analysed.upper_bound(position);
  if (run == m_analysed.begin()) return false;
  --run;
  return position < run->second;
}

void CTextModel::AnalyseParagraphAt(qsizetype position) {
  DecodeThrough(position);
  if (position >= text.size() || IsAnalysed(position)) return;
  const QChar* const chars = text.constData();
  const qsizetype size = text.size();
  const qsizetype start = ParagraphStart(position);
  qsizetype end = start;
  while (end < size && !IsLineEnd(chars[end])) ++end;
  Analyse(start, end);
  qsizetype filled = std::min(size, end + 1);  // the line end too
  if (filled < size && chars[end] == u'\r' && chars[filled] == u'\n') {
    Analyse(filled, filled);  // the LF of a CR LF, a paragraph of its own as far as analysis goes
    ++filled;
  }
  Remember(start, filled);
  if (m_nAnalysedUnits > kAnalysedUnits) ForgetOutside(start - kAnalysedUnits / 4, filled + kAnalysedUnits / 4);
}

// The units of [start, end) and the line end at `end`, if there is one.
void CTextModel::Analyse(qsizetype start, qsizetype end) {
  const qsizetype size = text.size();
  const QChar* const chars = text.constData();
  CUnitProperties& properties = UnitProperties();
  const qsizetype filled = std::min(size, end + 1);
  std::uint8_t* const flag = flags.data();
  std::uint8_t* const script = scripts.data();
  std::uint8_t mayJoin = 0;
  for (qsizetype i = start; i < filled; ++i) {
    const char16_t unit = chars[i].unicode();
    properties.Need(unit);
    const std::uint8_t unitFlags = properties.Flags(unit);
    mayJoin |= unitFlags;
    flag[i] = static_cast<std::uint8_t>(unitFlags & ~unsigned{kMayJoin});
    script[i] = properties.Script(unit);
    if (QChar::isHighSurrogate(unit) && i + 1 < end && chars[i + 1].isLowSurrogate()) {
      const char32_t c = QChar::surrogateToUcs4(chars[i], chars[i + 1]);
      script[i] = script[i + 1] = static_cast<std::uint8_t>(QChar::script(c));
      flag[i] = flag[i + 1] = FlagsOf(c);
      ++i;
    }
  }
  std::vector<unsigned char> buffer;
  if (mayJoin & kMayJoin) MarkClusters(chars, flag, start, end, buffer);
  const qsizetype length = end - start;
  if (length > 1) {
    buffer.resize(static_cast<std::size_t>(length) + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, chars + start, length, buffer.data(),
                               static_cast<qsizetype>(buffer.size()));
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < length; at = finder.toNextBoundary()) {
      if (!(flag[start + at] & kJoinsPrevious)) flag[start + at] |= kBreakBefore;
    }
  }
}

void CTextModel::Remember(qsizetype start, qsizetype end) {
  // Joined with the runs it touches.
  auto next = m_analysed.lower_bound(start);
  if (next != m_analysed.begin() && std::prev(next)->second >= start) --next;
  while (next != m_analysed.end() && next->first <= end) {
    start = std::min(start, next->first);
    end = std::max(end, next->second);
    m_nAnalysedUnits -= next->second - next->first;
    next = m_analysed.erase(next);
  }
  m_analysed.emplace(start, end);
  m_nAnalysedUnits += end - start;
}

void CTextModel::ForgetOutside(qsizetype keepFrom, qsizetype keepTo) {
  const QChar* const chars = text.constData();
  const auto forget = [this](qsizetype from, qsizetype to) {
    flags.Forget(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    scripts.Forget(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    m_nAnalysedUnits -= to - from;
  };
  std::map<qsizetype, qsizetype> kept;
  for (const auto& [runStart, runEnd] : m_analysed) {
    qsizetype from = runStart;
    qsizetype to = runEnd;
    if (to <= keepFrom || from >= keepTo) {
      forget(from, to);
      continue;
    }
    // Trimmed to whole paragraphs: the first that starts at keepFrom or
    // after, the last that ends at keepTo or before, where there are such.
    if (from < keepFrom) {
      qsizetype start = keepFrom;
      while (start < to && !StartsParagraph(chars, start)) ++start;
      forget(from, start);
      from = start;
    }
    if (to > keepTo) {
      qsizetype end = keepTo;
      while (end > from && !StartsParagraph(chars, end)) --end;
      if (end > from) {
        forget(end, to);
        to = end;
      }
    }
    if (to > from) kept.emplace(from, to);
  }
  m_analysed.swap(kept);
}

void CLineBreaker::SetFont(const QFont& font, const QPaintDevice* device) {
  // Without kerning and ligatures a line is as wide as its characters'
  // advances add up to, so the lines fill up exactly. (None of the scripts
  // of CP932 needs shaping.)
  m_font = font;
  m_font.setStyleStrategy(static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::PreferNoShaping));
  m_pDevice = device;
  m_metrics = QFontMetricsF(m_font, device);
  const QFontMetrics metrics(font, device);
  m_nTabDistance = std::max(1, metrics.averageCharWidth() * 8);
  m_spaceWidth = QFontMetricsF(font, device).horizontalAdvance(u' ');
  m_option = QTextOption();
  m_option.setWrapMode(QTextOption::NoWrap);
  m_option.setTabStopDistance(m_nTabDistance);
  // The stops as the layout puts them, in its 64ths of a pixel: scaled by
  // the font's resolution.
  QTextLayout tab(QStringLiteral(u"\t"), m_font, device);
  tab.setTextOption(m_option);
  tab.beginLayout();
  const QTextLine tabLine = tab.createLine();
  tab.endLayout();
  m_nTabStop64 = std::max<std::int64_t>(1, std::llround(tabLine.cursorToX(1) * 64));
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
  m_clusters.clear();
  m_contextAdvances.clear();
}

CLineBreaker::CMetrics* CLineBreaker::Table(int engine) {
  std::unique_ptr<CMetrics[]>& table = m_tables[static_cast<std::size_t>(engine)];
  if (!table) [[unlikely]] table = std::make_unique<CMetrics[]>(0x10000);
  return table.get();
}

CLineBreaker::CMetrics& CLineBreaker::ClusterMetrics(int engine, QStringView cluster) {
  std::u16string key(1, static_cast<char16_t>(engine));
  key.append(reinterpret_cast<const char16_t*>(cluster.utf16()), static_cast<std::size_t>(cluster.size()));
  return m_clusters[key];
}

CLineBreaker::CMetrics CLineBreaker::Measure(QStringView context, QStringView cluster) const {
  CMetrics metrics = MeasureAs(context, cluster);
  // Within right-to-left text a bracket is drawn as its mirror image: the
  // cluster gets room for either.
  QString mirrored;
  bool mirrors = false;
  for (const char32_t c : cluster.toUcs4()) {
    const char32_t mirror = QChar::mirroredChar(c);
    mirrors = mirrors || mirror != c;
    mirrored += QString::fromUcs4(&mirror, 1);
  }
  if (mirrors) {
    const CMetrics other = MeasureAs(context, mirrored);
    metrics.advance = std::max(metrics.advance, other.advance);
    metrics.overhang = std::max(metrics.overhang, other.overhang);
    metrics.blank = metrics.blank && other.blank;
  }
  return metrics;
}

qreal CLineBreaker::ContextAdvance(QStringView context, const QTextOption& option) const {
  const auto [entry, added] = m_contextAdvances.try_emplace(context.toString());
  if (added) entry->second = m_metrics.horizontalAdvance(entry->first, option);
  return entry->second;
}

CLineBreaker::CMetrics CLineBreaker::MeasureAs(QStringView context, QStringView cluster) const {
  // Left to right, so that the cluster stands after the context even when
  // that is Hebrew; the widths add up whatever the order.
  QTextOption option = m_option;
  option.setTextDirection(Qt::LeftToRight);
  const QString text = context.toString() + cluster.toString();
  const qreal before = context.isEmpty() ? 0 : ContextAdvance(context, option);
  // The advance as the layout moves the pen: a glyph it does not draw (of a
  // control or of a private use character no font has) moves it by nothing.
  const qreal advance = std::max<qreal>(0, m_metrics.horizontalAdvance(text, option) - before);
  CMetrics metrics{SixtyFourthsUp(advance), 0, true};
  std::optional<CInk> ink;
  if (context.isEmpty() && cluster.size() == 1 && HasScript(cluster.front().script())) {
    // A character of a script of its own: its glyph in its engine.
    const QRectF box = m_metrics.boundingRect(cluster.front());
    if (!box.isEmpty()) ink = CInk{0, box.right()};
  } else {
    QTextLayout layout(text, m_font, m_pDevice);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    ink = InkOf(layout, context.size(), cluster.size());
  }
  if (ink) {
    metrics.blank = false;
    metrics.overhang = OverhangOf(ink->right - (ink->start + advance));
  }
  return metrics;
}

std::int64_t CLineBreaker::NextTabStop(std::int64_t x) const {
  // As the layout works it out: x / stop rounded to the nearest 64th, so
  // that within half a 64th of a stop's width before a stop, a tab goes on
  // to the stop after it.
  const std::int64_t stops = ((x << 6) + m_nTabStop64 / 2) / m_nTabStop64 >> 6;
  return (stops + 1) * m_nTabStop64;
}

namespace {

// How QTextLayout itemizes a line, as far as the line has come: the script
// run that draws its characters of no script (and so the font engine), the
// line's direction, and the flags of its units.
struct CLineRuns {
  int run;
  bool shaped;  // a run in a script whose widths do not add up
  CLineDirection direction;
  std::uint8_t seen = 0;  // with kRightToLeft, any glyph may end up at the line's right end

  // Takes the cluster [at, next); returns the run it is drawn in, the one its
  // first character leaves (its other characters may leave another).
  int Take(const QChar* text, const std::uint8_t* flags, const std::uint8_t* scripts, qsizetype at, qsizetype next) {
    Enter(scripts[at], flags[at]);
    const int drawnIn = run;
    if (next == at + 1) {
      if (!direction.IsKnown()) direction.Take(text[at].unicode());
      seen |= flags[at];
      return drawnIn;
    }
    for (qsizetype i = at; i < next;) {
      const auto [c, length] = CodePointAt(text, i, next);
      direction.Take(c);
      seen |= flags[i];
      if (i > at) Enter(scripts[i], flags[i]);
      i += length;
    }
    return drawnIn;
  }

  // A character of a script of its own starts a run of it, unless it is a
  // combining mark, which stays in the run of its base.
  void Enter(int script, std::uint8_t unitFlags) {
    if (script == run || !HasScript(script) || (unitFlags & kMark)) return;
    run = script;
    shaped = shaped || IsShaped(script);
  }
};

}  // namespace

CLineBreaker::CMetrics CLineBreaker::MeasureIn(int first, int drawnIn, QStringView cluster) const {
  // A character of a script of its own needs no other to be drawn in it.
  const bool own = HasScript(first) && first == drawnIn;
  return Measure(RunContext(own ? int{QChar::Script_Common} : drawnIn), cluster);
}

CLineBreaker::CFit CLineBreaker::FitLine(const CTextModel& model, qsizetype start, qsizetype end, int script,
                                         qsizetype stop, qreal width) {
  const QChar* const text = model.text.constData();
  const std::uint8_t* const flags = model.flags.data();
  const std::uint8_t* const scripts = model.scripts.data();
  // Measured no further than the cluster that reaches `stop`.
  qsizetype measuredTo = std::min(stop, end);
  while (measuredTo > start && measuredTo < end && (flags[measuredTo] & kJoinsPrevious)) --measuredTo;
  CLineRuns runs{script, IsShaped(script), {}};
  int engine = EngineScript(script);
  CMetrics* table = Table(engine);
  const auto limit = static_cast<std::int64_t>(std::floor(width * 64));
  std::int64_t x = 0;
  std::int64_t overhangs = 0;  // the largest of the line so far
  qsizetype lastBreak = start;
  for (qsizetype i = start; i < measuredTo;) {
    const bool single = i + 1 == end || !(flags[i + 1] & kJoinsPrevious);
    const qsizetype next = single ? i + 1 : ClusterEnd(flags, i, end);
    const std::uint8_t unitFlags = flags[i];
    if (i > start && (unitFlags & kBreakBefore)) lastBreak = i;
    const char16_t unit = text[i].unicode();
    if ((unitFlags & kSpace) && unit == QChar::LineSeparator) return {next, runs.shaped};
    const int drawnIn = runs.Take(text, flags, scripts, i, next);
    if (EngineScript(drawnIn) != engine) {
      engine = EngineScript(drawnIn);
      table = m_tables[static_cast<std::size_t>(engine)].get();
      if (!table) [[unlikely]] table = Table(engine);
    }
    CMetrics metrics{0, 0, true};
    if ((unitFlags & kSpace) && unit == u'\t') {
      metrics.advance = static_cast<std::int32_t>(NextTabStop(x) - x);
    } else {
      const QStringView cluster(text + i, next - i);
      CMetrics& cached = single ? table[unit] : ClusterMetrics(engine, cluster);
      if (cached.advance < 0) [[unlikely]] cached = MeasureIn(scripts[i], drawnIn, cluster);
      metrics = cached;
    }
    // White space that hung while the line's direction was not yet known
    // takes room after all once a right-to-left character makes it so.
    if (x > limit && runs.direction.IsRightToLeft()) {
      if (lastBreak > start) return {lastBreak, runs.shaped};
      return {i > start ? i : next, runs.shaped};
    }
    // White space hangs past the end of a left-to-right line (a
    // right-to-left one draws it at its left end); a control character takes
    // no room. Ink does, even of no width: a mark after a tab that hangs.
    const bool hangs = (unitFlags & kSpace) && metrics.blank && !runs.direction.IsRightToLeft();
    if (!hangs && (metrics.advance > 0 || !metrics.blank)) {
      overhangs = std::max<std::int64_t>(overhangs, metrics.overhang);
      const std::int64_t reach = (runs.seen & kRightToLeft) ? overhangs : metrics.overhang;
      if (x + metrics.advance + reach > limit) {  // its ink stays within the line, too
        if (lastBreak > start) return {lastBreak, runs.shaped};
        return {i > start ? i : next, runs.shaped};  // a word longer than the line; at least one cluster a line
      }
    }
    x += metrics.advance;
    i = next;
  }
  return {end, runs.shaped};
}

namespace {

// How far right a laid out line reaches: its pen (white space that hangs
// left out) or the ink of any glyph.
qreal DrawnWidth(const QTextLayout& layout) {
  qreal right = layout.lineAt(0).naturalTextWidth();
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      const QRectF box = run.rawFont().boundingRect(glyphs[i]);
      if (!box.isEmpty()) right = std::max(right, positions[i].x() + box.right());
    }
  }
  return right;
}

// The end of the longest start of [start, end) that is one cluster or
// more and ends at a break opportunity, or else a cluster shorter.
qsizetype ShorterLineEnd(const std::uint8_t* flags, qsizetype start, qsizetype end) {
  const qsizetype least = ClusterEnd(flags, start, end);
  for (qsizetype at = end - 1; at > start; --at) {
    if (flags[at] & kBreakBefore) return at;
  }
  qsizetype at = end - 1;
  while (at > least && (flags[at] & kJoinsPrevious)) --at;
  return std::max(at, least);
}

}  // namespace

qsizetype CLineBreaker::FitShaped(const CTextModel& model, qsizetype start, qsizetype end, qreal width) const {
  const std::uint8_t* const flags = model.flags.data();
  const qsizetype least = ClusterEnd(flags, start, end);
  while (end > least && DrawnWidth(*LayOut(model.text, {start, end})) > width) {
    end = ShorterLineEnd(flags, start, end);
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
    // A paragraph starts (the text may grow for it), or goes on after its
    // analysis was forgotten.
    if (cursor.paragraphEnd < 0 || !model.IsAnalysed(cursor.start)) model.AnalyseParagraphAt(cursor.start);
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
      while (strongAt < end && !HasScript(scripts[strongAt])) ++strongAt;
      const int script = strongAt < end ? int{scripts[strongAt]} : int{QChar::Script_Common};
      CFit fit = FitLine(model, start, end, script, end, width);
      if (fit.end <= strongAt && EngineScript(script) != QChar::Script_Common) {
        // The line ends before that character, so its layout runs them in
        // the common engine instead.
        const CFit common = FitLine(model, start, end, QChar::Script_Common, strongAt, width);
        if (common.end <= strongAt) fit = common;
      }
      const qsizetype lineEnd = fit.shaped ? FitShaped(model, start, fit.end, width) : fit.end;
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
