#include "cli/explain.h"

#include <cstdio>

#include "engine/mode.h"
#include "engine/mode_rule.h"
#include "engine/utf8.h"

namespace {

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

}  // namespace

std::size_t CLineColumns::CharacterLength(std::size_t at) const {
  const std::string_view rest = m_text.substr(at);
  char32_t ignored;
  const std::size_t length = m_encoding.DecodeCharacter(rest, ignored);
  if (length == 0) return 1;
  // A line end is never part of a character before it.
  for (std::size_t i = 1; i < length; ++i)
    if (IsLineEndByte(rest[i])) return 1;
  return length;
}

CLineColumns::Position CLineColumns::At(std::size_t offset) {
  while (m_nAt < offset) {
    const std::size_t length = CharacterLength(m_nAt);
    if (m_nAt + length > offset) break;  // inside this character
    const char byte = m_text[m_nAt];
    const bool endsLine = byte == '\n' || (byte == '\r' && (m_nAt + 1 == m_text.size() || m_text[m_nAt + 1] != '\n'));
    m_position = endsLine ? Position{m_position.line + 1, 1} : Position{m_position.line, m_position.column + 1};
    m_nAt += length;
  }
  return m_position;
}

void AppendJsonString(std::string_view bytes, CTextEncoding encoding, std::string& json) {
  const CEncodingInfo& info = EncodingInfo(encoding);
  json += '"';
  while (!bytes.empty()) {
    char32_t character = 0;
    std::size_t length = info.DecodeCharacter(bytes, character);
    if (length == 0) {
      character = U'\uFFFD';
      length = 1;
    }
    AppendEscaped(character, json);
    bytes.remove_prefix(length);
  }
  json += '"';
}

std::string JsonString(std::string_view bytes, CTextEncoding encoding) {
  std::string json;
  AppendJsonString(bytes, encoding, json);
  return json;
}

CExplainReport::CExplainReport(std::string_view input, const CMode& mode, CTextEncoding encoding, CTextSink& out)
    : m_mode(mode), m_encoding(encoding), m_positions(input, encoding), m_out(out) {}

void CExplainReport::Take(const CChange& change) {
  if (!m_error.ok()) return;
  const CModeRule& rule = m_mode.GetRules()[change.rule];
  const std::string_view text = change.action == CModeRule::actionDelete
                                    ? std::string_view()
                                    : std::string_view(rule.GetTexts()[change.alternative]);
  const CLineColumns::Position position = m_positions.At(change.inputOffset);
  std::string& line = m_gathered;
  line += "{\"offset\": ";
  line += std::to_string(change.inputOffset);
  line += ", \"line\": ";
  line += std::to_string(position.line);
  line += ", \"column\": ";
  line += std::to_string(position.column);
  line += ", \"action\": \"";
  line += ActionName(change.action);
  line += "\", \"pattern\": ";
  AppendJsonString(rule.GetPattern(), m_encoding, line);
  line += ", \"text\": ";
  AppendJsonString(text, m_encoding, line);
  line += ", \"mode_line\": ";
  line += change.modeLine == 0 ? std::string("null") : std::to_string(change.modeLine);
  line += "}\n";
  if (m_gathered.size() >= kGathered) Hand();
}

CStatus CExplainReport::Finish() {
  Hand();
  return m_error;
}

void CExplainReport::Hand() {
  if (m_error.ok() && !m_gathered.empty()) m_error = m_out.Write(m_gathered);
  m_gathered.clear();
}
