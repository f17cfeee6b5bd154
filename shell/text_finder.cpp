/*
 * Searches a text for a pattern a bounded number of start positions at a time, so that a long
 * search can be spread over many calls while the text is still being decoded. Start sets the
 * query, the place and the direction; Step is then called until it returns true. A search first
 * goes from the place towards one end of the text, then round through the starts not yet tried,
 * and Finish records the outcome of either part. CFindQuery matches single places in a given text
 * without using that state.
 */
#include "shell/text_finder.h"

#include <algorithm>

namespace {

// Whether two units match, the pattern's `wanted` folded already where case
// does not matter.
bool Same(char16_t unit, char16_t wanted, bool matchCase) {
  return (matchCase ? unit : CFindQuery::Folded(unit)) == wanted;
}

}  // namespace

char16_t CFindQuery::Folded(char16_t unit) {
  constexpr char16_t kCaseDistance = u'a' - u'A';  // the same for the full-width letters
  if ((unit >= u'A' && unit <= u'Z') || (unit >= u'\uFF21' && unit <= u'\uFF3A')) {
    return static_cast<char16_t>(unit + kCaseDistance);
  }
  return unit;
}

bool CFindQuery::MatchesAt(QStringView text, qsizetype position) const {
  const qsizetype size = pattern.size();
  // A pattern longer than the text makes the difference negative, so every position is refused
  // before a unit is read.
  if (size == 0 || position < 0 || position > text.size() - size) return false;
  const QChar* const at = text.data() + position;
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t wanted = pattern[i].unicode();
    // The finder's pattern comes here folded already; folding it again changes nothing.
    if (!Same(at[i].unicode(), matchCase ? wanted : Folded(wanted), matchCase)) return false;
  }
  return true;
}

std::vector<std::pair<qsizetype, qsizetype>> CFindQuery::MatchesAround(QStringView text, qsizetype from,
                                                                       qsizetype to) const {
  std::vector<std::pair<qsizetype, qsizetype>> matches;
  const qsizetype size = pattern.size();
  if (size == 0) return matches;
  const qsizetype last = std::min(to - 1, text.size() - size);
  // Starts before `from` count if their match reaches it: for 3 units, from 10 and to 12, the
  // starts tried are 8 to 11. Matches may overlap one another.
  for (qsizetype start = std::max<qsizetype>(0, from - size + 1); start <= last; ++start) {
    if (MatchesAt(text, start)) matches.emplace_back(start, start + size);
  }
  return matches;
}

CTextFinder::CTextFinder(const QString& text, CDecodeMore decodeMore)
    : m_text(text), m_decodeMore(std::move(decodeMore)) {}

void CTextFinder::Start(const CFindQuery& query, qsizetype from, Direction direction) {
  m_query = query;
  if (!m_query.matchCase) {
    // Folded once here rather than at every place tried.
    for (QChar& unit : m_query.pattern) unit = QChar(CFindQuery::Folded(unit.unicode()));
  }
  m_direction = direction;
  m_from = std::clamp<qsizetype>(from, 0, m_text.size());
  m_phase = Phase::kAhead;
  // Backwards, a match has to end at or before the place. This is negative when the pattern does
  // not fit there, and StepBackwardAhead then goes straight on to the round.
  m_next = direction == Direction::kForward ? m_from : m_from - PatternSize();
  m_lastSeen.reset();
  m_found.reset();
  m_bWrapped = false;
  if (m_query.pattern.isEmpty()) Finish(std::nullopt, false);
}

bool CTextFinder::Step(qsizetype positions) {
  positions = std::max<qsizetype>(1, positions);
  const bool forward = m_direction == Direction::kForward;
  switch (m_phase) {
    case Phase::kAhead: forward ? StepForwardAhead(positions) : StepBackwardAhead(positions); break;
    case Phase::kRound: forward ? StepForwardRound(positions) : StepBackwardRound(positions); break;
    case Phase::kOver: break;
  }
  return IsOver();
}

// Checks no bounds: the pattern must not be empty, and `to` must leave room for a whole match. A
// range with `to` before `from` gives nothing.
std::optional<qsizetype> CTextFinder::FirstIn(qsizetype from, qsizetype to) const {
  const QChar* const chars = m_text.constData();
  const char16_t first = m_query.pattern[0].unicode();
  const bool matchCase = m_query.matchCase;
  const qsizetype size = PatternSize();
  for (qsizetype start = from; start <= to; ++start) {
    if (!Same(chars[start].unicode(), first, matchCase)) continue;
    qsizetype i = 1;
    while (i < size && Same(chars[start + i].unicode(), m_query.pattern[i].unicode(), matchCase)) ++i;
    if (i == size) return start;
  }
  return std::nullopt;
}

// Once decoding has nothing more to give, that is remembered across searches and the callback is
// not asked again.
bool CTextFinder::DecodeMore() {
  if (!m_bComplete && m_decodeMore && m_decodeMore()) return true;
  m_bComplete = true;
  return false;
}

void CTextFinder::Finish(std::optional<qsizetype> start, bool wrapped) {
  m_phase = Phase::kOver;
  if (start) m_found = CMatch{*start, *start + PatternSize()};
  // StepBackwardRound passes true even when it saw no match, so wrapping counts only together with
  // a start.
  m_bWrapped = start && wrapped;
}

// From the place to the end of the text, decoding it as far as it goes.
void CTextFinder::StepForwardAhead(qsizetype positions) {
  const qsizetype last = LastStart();
  const qsizetype to = std::min(last, m_next + positions - 1);
  if (const std::optional<qsizetype> start = FirstIn(m_next, to)) return Finish(start, false);
  // With 10 units decoded, a pattern of 3 and m_next 9, `to` is 7; without the maximum the search
  // would slip back to 8, before the place.
  m_next = std::max(m_next, to + 1);
  if (m_next <= last || DecodeMore()) return;
  m_phase = Phase::kRound;
  m_next = 0;
}

// From the start of the text, now decoded whole, to the place.
void CTextFinder::StepForwardRound(qsizetype positions) {
  // Only starts before the place are left, though a match from one of them may run past it. From
  // place 0 there are none, and the search ends without a match.
  const qsizetype last = std::min(m_from - 1, LastStart());
  const qsizetype to = std::min(last, m_next + positions - 1);
  if (const std::optional<qsizetype> start = FirstIn(m_next, to)) return Finish(start, true);
  m_next = to + 1;
  if (m_next > last) Finish(std::nullopt, false);
}

// From the place back to the start of the text, all of it decoded.
void CTextFinder::StepBackwardAhead(qsizetype positions) {
  const qsizetype to = std::max<qsizetype>(0, m_next - positions + 1);
  for (; m_next >= to; --m_next) {
    if (m_query.MatchesAt(m_text, m_next)) return Finish(m_next, false);
  }
  if (m_next >= 0) return;
  m_phase = Phase::kRound;
  // The first start not tried on the way back: from place 10 with 3 units, 7 down to 0 were tried,
  // so the round begins at 8.
  m_next = std::max<qsizetype>(0, m_from - PatternSize() + 1);
}

// From the place to the end of the text, decoding it as far as it goes, for
// the last match there.
void CTextFinder::StepBackwardRound(qsizetype positions) {
  const qsizetype last = LastStart();
  const qsizetype to = std::min(last, m_next + positions - 1);
  while (m_next <= to) {
    const std::optional<qsizetype> start = FirstIn(m_next, to);
    if (!start) break;
    m_lastSeen = start;
    // Moves on by one unit, not by the whole match, so that an overlapping later match is seen:
    // "aa" in "aaa" ends with start 1.
    m_next = *start + 1;
  }
  m_next = std::max(m_next, to + 1);
  // A match seen so far is not yet the answer, since text still to be decoded may hold a later
  // one.
  if (m_next <= last || DecodeMore()) return;
  Finish(m_lastSeen, true);
}
