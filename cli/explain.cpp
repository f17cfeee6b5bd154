/*
 * Writes each change of a pass as one line of JSON, with its place in the input counted in
 * characters. Take asks CLineColumns for the line and column, writes the numbers into a small
 * buffer and adds the rest of the line from AlternativePart, which builds it once per alternative.
 * The lines collect in m_gathered until Hand passes them to the sink. Changes must come with
 * offsets that never go back, and Finish must follow the last one, or the lines still gathered are
 * lost.
 */
#include "cli/explain.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "engine/cp932.h"
#include "engine/euc_jp.h"
#include "engine/mode.h"
#include "engine/mode_rule.h"
#include "engine/utf8.h"

namespace {

// 65536 bytes, the size at which gathered lines are handed on. It is tested after a whole line is
// added, so a piece can be somewhat longer.
constexpr std::size_t kGathered = std::size_t{64} << 10;

bool IsLineEndByte(char byte) { return byte == '\n' || byte == '\r'; }

const char* ActionName(std::int32_t action) {
  switch (action) {
    case CModeRule::actionInsertBefore: return "before";
    case CModeRule::actionInsertAfter: return "after";
    case CModeRule::actionDelete: return "delete";
    default: return "replace";
  }
}

// The character CharacterLength finds at the start of `rest`, and its
// length; U+FFFD for one that stands for none.
std::size_t DecodeCharacter(std::string_view rest, CTextEncoding encoding, char32_t& character) {
  const std::size_t length = CharacterLength(rest, encoding);
  const auto lead = static_cast<unsigned char>(rest[0]);
  if (encoding == CTextEncoding::kCp932) {
    // A lead byte that got length 1 has no partner, as 0x83 just before an LF, and becomes U+FFFD;
    // the LF is then decoded on its own.
    character = length == 2                ? Cp932PairCharacter(lead, static_cast<unsigned char>(rest[1]))
                : IsCp932LeadByte(lead) ? U'\uFFFD'
                                        : Cp932SingleCharacter(lead);
  } else if (encoding == CTextEncoding::kEucJp) {
    if (DecodeEucJpCharacter(rest, character) == 0) character = U'\uFFFD';
  } else if (DecodeUtf8Character(rest, character) == 0) {
    character = U'\uFFFD';
  }
  return length;
}

void AppendEscaped(char32_t character, std::string& json) {
  switch (character) {
    case U'"': json += "\\\""; return;
    case U'\\': json += "\\\\"; return;
    case U'\b': json += "\\b"; return;
    case U'\f': json += "\\f"; return;
    case U'\n': json += "\\n"; return;
    case U'\r': json += "\\r"; return;
    case U'\t': json += "\\t"; return;
    default: break;
  }
  if (character < 0x20) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(character));
    json += escape;
    return;
  }
  AppendUtf8(character, json);
}

// Writes `number` in decimal at `to`, which has room for 20 digits; where
// the digits end.
char* WriteNumber(std::size_t number, char* to) {
  return std::to_chars(to, to + 20, number).ptr;  // 20 digits hold any 64-bit size_t
}

void AppendNumber(std::size_t number, std::string& to) {
  char digits[20];
  to.append(digits, WriteNumber(number, digits));
}

// The caller must leave enough room at `to`. No null is written, so the returned end is the only
// mark of where the text stops.
char* WriteText(std::string_view text, char* to) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// CharacterLength, with the characters most texts are made of told apart
// at once: the CP932 pairs, and the three-byte UTF-8 sequences whose lead
// byte allows any continuation (E1 to EC, EE and EF: kana and kanji among
// them).
std::size_t QuickCharacterLength(std::string_view rest, CTextEncoding encoding) {
  // Must agree with CharacterLength for every input, or columns would drift from the characters
  // the report shows.
  const auto lead = static_cast<unsigned char>(rest[0]);
  if (encoding == CTextEncoding::kCp932) {
    return IsCp932LeadByte(lead) && rest.size() >= 2 && !IsLineEndByte(rest[1]) ? 2 : 1;
  }
  if (encoding == CTextEncoding::kEucJp) return EucJpCharacterLength(rest);
  // E0 and ED are left out because not every continuation byte may follow them: E0 needs A0 or
  // above, ED 9F or below. They go through the full decoding instead.
  const bool anyContinuation = lead >= 0xE1 && lead <= 0xEF && lead != 0xED;
  if (anyContinuation && rest.size() >= 3 && IsContinuationByte(rest[1]) && IsContinuationByte(rest[2])) return 3;
  return CharacterLength(rest, encoding);
}

}  // namespace

std::size_t CharacterLength(std::string_view rest, CTextEncoding encoding) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  if (lead < 0x80) return 1;
  if (encoding == CTextEncoding::kCp932) {
    return IsCp932LeadByte(lead) && rest.size() >= 2 && !IsLineEndByte(rest[1]) ? 2 : 1;
  }
  // No line end byte is ever part of an EUC-JP character.
  if (encoding == CTextEncoding::kEucJp) return EucJpCharacterLength(rest);
  char32_t ignored;
  const std::size_t length = DecodeUtf8Character(rest, ignored);
  // Bytes that decode to nothing still count as one, so loops that step by this length always move
  // on.
  return length != 0 ? length : 1;
}

CLineColumns::Position CLineColumns::At(std::size_t offset) {
  while (m_nAt < offset) {
    const char byte = m_text[m_nAt];
    if (static_cast<unsigned char>(byte) >= 0x80) {
      const std::size_t length = QuickCharacterLength(m_text.substr(m_nAt), m_encoding);
      // m_nAt stays at the character's start, so a later call can still count it. With a
      // three-byte character at 0, offset 1 gives column 1, and offset 3 then gives column 2.
      if (m_nAt + length > offset) break;  // inside this character
      ++m_position.column;
      m_nAt += length;
      continue;
    }
    const bool endsLine = byte == '\n' || (byte == '\r' && (m_nAt + 1 == m_text.size() || m_text[m_nAt + 1] != '\n'));
    m_position = endsLine ? Position{m_position.line + 1, 1} : Position{m_position.line, m_position.column + 1};
    ++m_nAt;
  }
  return m_position;
}

void AppendJsonString(std::string_view bytes, CTextEncoding encoding, std::string& json) {
  json += '"';
  while (!bytes.empty()) {
    char32_t character = 0;
    bytes.remove_prefix(DecodeCharacter(bytes, encoding, character));
    AppendEscaped(character, json);
  }
  json += '"';
}

std::string JsonString(std::string_view bytes, CTextEncoding encoding) {
  std::string json;
  AppendJsonString(bytes, encoding, json);
  return json;
}

CExplainReport::CExplainReport(std::string_view input, const CMode& mode, CTextEncoding encoding, CTextSink& out)
    : m_mode(mode), m_encoding(encoding), m_positions(input, encoding), m_out(out) {
  const std::vector<CModeRule>& rules = mode.GetRules();
  m_firstAlternative.reserve(rules.size());
  std::size_t alternatives = 0;
  for (const CModeRule& rule : rules) {
    // A running total: rules with 2, 1 and 3 texts begin at 0, 2 and 3, and six parts are made.
    // Alternative 1 of the third rule is then part 4.
    m_firstAlternative.push_back(static_cast<std::uint32_t>(alternatives));
    alternatives += rule.GetTexts().size();
  }
  m_alternativeParts.resize(alternatives);
}

// The part is kept from the first change that needs it, so changes with the same rule and
// alternative must also agree in action and mode line. The vector is not resized after the
// constructor, which keeps the returned reference valid.
const std::string& CExplainReport::AlternativePart(const CChange& change) {
  std::string& part = m_alternativeParts[m_firstAlternative[change.rule] + change.alternative];
  if (!part.empty()) return part;
  const CModeRule& rule = m_mode.GetRules()[change.rule];
  const bool deletes = change.action == CModeRule::actionDelete;
  part = ", \"action\": \"";
  part += ActionName(change.action);
  part += "\", \"pattern\": ";
  AppendJsonString(rule.GetPattern(), m_encoding, part);
  part += ", \"text\": ";
  // A deletion reports "" and does not look up the rule's text.
  AppendJsonString(deletes ? std::string_view() : std::string_view(rule.GetTexts()[change.alternative]), m_encoding,
                   part);
  part += ", \"mode_line\": ";
  if (change.modeLine == 0) {
    part += "null";
  } else {
    AppendNumber(static_cast<std::size_t>(change.modeLine), part);
  }
  part += "}\n";
  return part;
}

void CExplainReport::Take(const CChange& change) {
  if (!m_error.ok()) return;
  const CLineColumns::Position position = m_positions.At(change.inputOffset);
  // The head of the line, put together in one piece.
  char head[128];
  // The fixed words take 33 bytes and three numbers at most 60, so 93 of the 128 are used at most.
  // Longer keys or more numbers must be checked against that size.
  char* end = WriteText("{\"offset\": ", head);
  end = WriteNumber(change.inputOffset, end);
  end = WriteText(", \"line\": ", end);
  end = WriteNumber(position.line, end);
  end = WriteText(", \"column\": ", end);
  end = WriteNumber(position.column, end);
  m_gathered.append(head, end);
  m_gathered += AlternativePart(change);
  if (m_gathered.size() >= kGathered) Hand();
}

CStatus CExplainReport::Finish() {
  Hand();
  return m_error;
}

void CExplainReport::Hand() {
  // Once m_error is set nothing more is written, so it keeps the first failure. The gathered text
  // is cleared either way.
  if (m_error.ok() && !m_gathered.empty()) m_error = m_out.Write(m_gathered);
  m_gathered.clear();
}
