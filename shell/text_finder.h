#ifndef QUIPSTER_SHELL_TEXT_FINDER_H_
#define QUIPSTER_SHELL_TEXT_FINDER_H_

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

// What the find bar looks for: a pattern of UTF-16 units, and whether case
// matters. Without it, the ASCII letters and the full-width Latin letters
// (Ａ to Ｚ, ａ to ｚ) match either case, each within its own width; every
// other character matches only itself. So a match is always as long as the
// pattern, and an empty pattern matches nothing.
struct CFindQuery {
  QString pattern;
  bool matchCase = false;

  // `unit` as it is compared when case does not matter.
  static char16_t Folded(char16_t unit);
  // Whether the pattern matches `text` from `position`, which leaves room
  // for it.
  bool MatchesAt(QStringView text, qsizetype position) const;
  // The matches that hold any of text[from, to), in order; overlapping
  // ones too: for marking the matches on screen.
  std::vector<std::pair<qsizetype, qsizetype>> MatchesAround(QStringView text, qsizetype from, qsizetype to) const;
};

// A search of a text as it is shown, from a place in it, round its ends.
//
// Forward, it finds the first match that starts at or after the place, else
// (wrapping round) the first one in the whole text before it; backward, the
// last match that ends at or before the place, else the last one in the
// text after it. A search from the end of one match forward, or from its
// start backward, so goes to the next match and never to one that overlaps
// it, and a text with one match finds it again, wrapped.
//
// The text may still be decoding: it is what is decoded so far, which the
// decoder makes longer a piece at a time, and it never changes otherwise.
// The search asks for more only as far as it needs to look, so a long text
// is decoded no further than the next match. It runs a step at a time, so
// that whoever runs it can go on working between steps.
//
// Refers to the text, which must outlive it. Start() again after the text
// is replaced. One thread.
class CTextFinder {
 public:
  enum class Direction { kForward, kBackward };
  struct CMatch {
    qsizetype start;
    qsizetype end;
    bool operator==(const CMatch&) const = default;
  };
  // Appends the next piece to the text, false once there is none.
  using CDecodeMore = std::function<bool()>;

  CTextFinder(const QString& text, CDecodeMore decodeMore);

  // Starts a search for `query` from `from` (within the text decoded so
  // far), forgetting the one before.
  void Start(const CFindQuery& query, qsizetype from, Direction direction);
  // Searches on, trying at most `positions` places a match may start at and
  // decoding at most one more piece; true once the search is over.
  bool Step(qsizetype positions);
  bool IsOver() const { return m_phase == Phase::kOver; }

  // Once it is over: the match found, if any, and whether the search went
  // round an end of the text to find it.
  const std::optional<CMatch>& Found() const { return m_found; }
  bool Wrapped() const { return m_bWrapped; }

 private:
  enum class Phase {
    kAhead,  // from the place to the end it searches towards
    kRound,  // round the end, up to the place
    kOver,
  };

  qsizetype PatternSize() const { return m_query.pattern.size(); }
  // The last position a match may start at in the text decoded so far.
  qsizetype LastStart() const { return m_text.size() - PatternSize(); }
  // The first match starting in [from, to], if any.
  std::optional<qsizetype> FirstIn(qsizetype from, qsizetype to) const;
  // Once the text decoded so far is searched: decodes the next piece, or
  // else notes that the text is complete; whether there was one.
  bool DecodeMore();
  void Finish(std::optional<qsizetype> start, bool wrapped);
  void StepForwardAhead(qsizetype positions);
  void StepForwardRound(qsizetype positions);
  void StepBackwardAhead(qsizetype positions);
  void StepBackwardRound(qsizetype positions);

  const QString& m_text;
  CDecodeMore m_decodeMore;
  bool m_bComplete = false;  // nothing more to decode
  CFindQuery m_query;
  Direction m_direction = Direction::kForward;
  qsizetype m_from = 0;
  Phase m_phase = Phase::kOver;
  qsizetype m_next = 0;                 // the next position to try
  std::optional<qsizetype> m_lastSeen;  // backward round: the last match so far
  std::optional<CMatch> m_found;
  bool m_bWrapped = false;
};

#endif  // QUIPSTER_SHELL_TEXT_FINDER_H_
