#ifndef QUIPSTER_SHELL_TEXT_LAYOUT_H_
#define QUIPSTER_SHELL_TEXT_LAYOUT_H_

#include <QChar>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringView>
#include <QTextOption>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QPaintDevice;
class QTextLayout;

// One byte for each UTF-16 unit of a text, in memory of its own that takes
// room only where written: a table for a text of hundreds of megabytes costs
// nothing until its units are worked out, and what is forgotten is given
// back. Moved, not copied. Out of memory it throws std::bad_alloc.
class CUnitTable {
 public:
  CUnitTable() = default;
  explicit CUnitTable(std::size_t size);
  ~CUnitTable();
  CUnitTable(CUnitTable&& other) noexcept;
  CUnitTable& operator=(CUnitTable&& other) noexcept;

  std::size_t size() const { return m_nSize; }
  std::uint8_t* data() { return m_pBytes; }
  const std::uint8_t* data() const { return m_pBytes; }
  std::uint8_t& operator[](std::size_t at) { return m_pBytes[at]; }
  std::uint8_t operator[](std::size_t at) const { return m_pBytes[at]; }
  // Gives the room of [from, to) back, as far as whole pages of it go; what
  // those bytes held is lost.
  void Forget(std::size_t from, std::size_t to);

 private:
  std::uint8_t* m_pBytes = nullptr;
  std::size_t m_nSize = 0;
  std::size_t m_nMapped = 0;
};

// A decoded text and what the line breaker needs of each of its UTF-16
// units: the script and a few flags. They are worked out a paragraph at a
// time (a CR, an LF and a CR LF each end one), for the paragraphs asked for,
// wherever they are: a megabyte takes the toolkit's line breaking rules some
// tens of milliseconds, so a text is analysed where it is wrapped, not at
// once. Once paragraphs of more than kAnalysedUnits units are analysed, those
// farthest from the one analysed last are forgotten (and analysed again when
// asked for again), so that their memory stays that of a few megabytes.
// The text itself may come a piece at a time, as far as it is asked for.
struct CTextModel {
  enum Flag : std::uint8_t {
    kBreakBefore = 1,    // a line may start at this character
    kSpace = 2,          // white space: may hang past the end of a line
    kLineEnd = 4,        // CR or LF
    kJoinsPrevious = 8,  // goes on the grapheme cluster of the unit before it: never starts a line
    kMark = 16,          // a combining mark: stays in the script run of its base
    kRightToLeft = 32,   // right-to-left, Arabic digits, an embedding of them: its line is reordered
  };
  static constexpr qsizetype kAnalysedUnits = qsizetype{1} << 22;

  QString text;
  // Of every unit the text has room for, valid in the paragraphs analysed
  // (IsAnalysed). Both units of a surrogate pair have the flags and the
  // script of its code point.
  CUnitTable flags;    // of Flag
  CUnitTable scripts;  // QChar::Script
  static_assert(QChar::ScriptCount <= 256, "a script fits a byte");

  // Where the rest of a text comes from: appends the next piece to the text,
  // a piece that ends with a line end or with the text, and says false once
  // there is none.
  using CSource = std::function<bool(QString& text)>;

  // Takes `decoded` as the text, none of it analysed yet.
  void Assign(QString decoded);
  // Takes a text that comes from `source` as it is needed, with room set
  // aside for `capacity` units of it: all the room it takes, set aside
  // first, so that running out of memory (std::bad_alloc) leaves the model
  // as it was.
  void Assign(CSource source, qsizetype capacity);
  // Takes the rest of the text from the source, if there is one.
  void Complete();
  // Takes nothing more from the source: the text ends as it stands.
  void EndAtDecoded() { m_source = nullptr; }
  bool IsComplete() const { return !m_source; }
  // Takes pieces from the source until the text holds `position` (and the
  // paragraph it is in), or there are no more.
  void DecodeThrough(qsizetype position);
  // Works out the scripts and the flags, grapheme clusters and break
  // opportunities included, of the paragraph that holds `position`, unless
  // they are known; a position past the text so far takes more of it.
  void AnalyseParagraphAt(qsizetype position);
  bool IsAnalysed(qsizetype position) const;
  static bool IsLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }
  // Where the paragraph holding `position` starts (a position between the CR
  // and the LF of a CR LF is in the paragraph they end).
  qsizetype ParagraphStart(qsizetype position) const;

 private:
  // The paragraphs analysed: runs of them, from a start to an end.
  std::map<qsizetype, qsizetype> m_analysed;
  qsizetype m_nAnalysedUnits = 0;
  CSource m_source;

  void EnsureRoom(qsizetype units);
  void Analyse(qsizetype start, qsizetype end);
  void Remember(qsizetype start, qsizetype end);
  // Forgets the runs, or their parts, outside [keepFrom, keepTo).
  void ForgetOutside(qsizetype keepFrom, qsizetype keepTo);
};

// Where wrapping a text stopped, to go on from there.
struct CWrapCursor {
  qsizetype start = 0;       // of the next line
  qsizetype paragraphEnd = -1;  // of its paragraph; -1 where a paragraph starts
  qsizetype strongAt = 0;    // the first character with a script at or after `start`, as far as known
  bool done = false;         // the text has no more lines
};

// One line on screen: [start, end) of the decoded text, never holding a
// line end character. Wrapped lines follow each other without a gap; after
// the last line of a paragraph come its line end characters.
struct CLine {
  qsizetype start;
  qsizetype end;
};

// Breaks a text into lines for a font and a width, and lays single lines
// out for drawing.
//
// The breaks are the ones QTextLayout makes with WrapAtWordBoundaryOrAnywhere
// for the font drawn without kerning and ligatures: the same break
// opportunities (so no line starts with 。 or 」), white space and tabs that
// hang past the end of a left-to-right line, a word longer than a line
// broken where it no longer fits, never within a grapheme cluster (ｶﾞ, a
// letter and its accents), and at least one cluster a line. No line that
// LayOut gives holds more than one cluster and draws past the width: not
// the pen, nor any glyph's ink, right-to-left text and mirrored brackets
// included. A line separator (U+2028) ends a line, as it ends a QTextLine.
// The widths come from the advances and the ink of clusters, measured once
// per font engine and cluster as QTextLayout draws them, in one linear pass
// over the text, so a megabyte wraps in milliseconds; a line in a script
// that QTextLayout always shapes (Devanagari, Syriac, ...), whose widths do
// not add up, is laid out to check it.
class CLineBreaker {
 public:
  // The font and the device it is drawn on; forgets every advance measured.
  void SetFont(const QFont& font, const QPaintDevice* device);

  // The lines of `model` at `width` pixels, in order: every paragraph at
  // least one line, an empty paragraph one empty line, so a text of n units
  // at most n + 1 lines. No more than the first `maxLines` of them.
  std::vector<CLine> Wrap(CTextModel& model, qreal width,
                          std::size_t maxLines = std::numeric_limits<std::size_t>::max());
  // The same lines a piece at a time: appends to `lines` the lines from
  // `cursor` on, and moves it past them, until `lines` holds more than
  // `count` lines and the next line starts after `through`, or the text has
  // no more lines. So every line starting at or before `through` is there,
  // and the line after it too. The width must stay the same from the first
  // piece on, and so must the text. The lines depend on where a line starts
  // alone: a cursor at any line's start gives the lines from there on.
  void WrapMore(CTextModel& model, qreal width, CWrapCursor& cursor, std::vector<CLine>& lines, std::size_t count,
                qsizetype through);
  // `line` of `text` as one unwrapped line at the origin, tabs at the font's
  // stops, ready to draw.
  std::unique_ptr<QTextLayout> LayOut(const QString& text, CLine line) const;

  // One height for all lines, with room for the fallback fonts of CP932.
  int LineHeight() const { return m_nLineHeight; }
  int Ascent() const { return m_nAscent; }
  // Eight average character widths of the font.
  int TabDistance() const { return m_nTabDistance; }
  qreal SpaceWidth() const { return m_spaceWidth; }

 private:
  // How far a cluster moves the pen, and how far its ink reaches past that,
  // in 64ths of a pixel as the layout counts; the advance is negative until
  // measured, and never once measured.
  struct CMetrics {
    std::int32_t advance = -1;
    std::int16_t overhang = 0;
    bool blank = true;  // no ink at all
  };
  static_assert(sizeof(CMetrics) == 8, "a table of them for every UTF-16 unit stays small");
  struct CFit {
    qsizetype end;
    bool shaped;  // some of it is in a script whose widths do not add up
  };

  // The end of the line starting at `start` of the paragraph ending at
  // `end`, its leading characters of no script in the run of `script`;
  // `end` too if the line would go on past `stop`, where it stops measuring.
  CFit FitLine(const CTextModel& model, qsizetype start, qsizetype end, int script, qsizetype stop, qreal width);
  // The end of the line [start, end), or of the longest start of it that
  // fits, as the line is laid out.
  qsizetype FitShaped(const CTextModel& model, qsizetype start, qsizetype end, qreal width) const;
  // The metrics of a cluster of more than one unit in a font engine, not
  // yet measured the first time.
  CMetrics& ClusterMetrics(int engine, QStringView cluster);
  // Those of `cluster`, which starts with a character of script `first` and
  // is drawn in a run of `drawnIn`.
  CMetrics MeasureIn(int first, int drawnIn, QStringView cluster) const;
  // Those of `cluster` after `context`: a character of the run's script (the
  // same one every time, so that what is measured never depends on what came
  // first), or none for a cluster with a script of its own.
  CMetrics Measure(QStringView context, QStringView cluster) const;
  // Those of the cluster as it stands, not mirrored.
  CMetrics MeasureAs(QStringView context, QStringView cluster) const;
  // The advance of a run's character that others are measured after.
  qreal ContextAdvance(QStringView context, const QTextOption& option) const;
  CMetrics* Table(int engine);
  // Where a tab that starts at `x` ends, in 64ths of a pixel.
  std::int64_t NextTabStop(std::int64_t x) const;

  QFont m_font;
  const QPaintDevice* m_pDevice = nullptr;
  QFontMetricsF m_metrics{QFont()};
  QTextOption m_option;
  int m_nLineHeight = 1;
  int m_nAscent = 0;
  int m_nTabDistance = 80;
  std::int64_t m_nTabStop64 = 80 * 64;
  qreal m_spaceWidth = 0;
  // Per font engine, the metrics of every UTF-16 unit that is a cluster.
  std::vector<std::unique_ptr<CMetrics[]>> m_tables;
  // Those of longer clusters, by the engine and the cluster's text.
  std::unordered_map<std::u16string, CMetrics> m_clusters;
  // Of the characters that others are measured after.
  mutable std::map<QString, qreal> m_contextAdvances;
};

#endif  // QUIPSTER_SHELL_TEXT_LAYOUT_H_
