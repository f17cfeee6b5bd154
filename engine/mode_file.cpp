// The mode file loader: CMode::LoadFile, CMode::ParseLine and the line error.

#include <string>

#include "engine/cp932.h"
#include "engine/mode.h"
#include "engine/text_file_reader.h"

namespace {

constexpr std::string_view kNamelessName = "\x8C\xA0" "\x95\xBA" "\x89\x71";  // 権兵衛

// The position of the first space of `content`, reading it as CP932
// characters: a lead byte and the byte after it are passed over together.
std::size_t FindFirstSpace(const std::string& content) {
  std::size_t i = 0;
  while (i < content.size()) {
    const unsigned char byte = static_cast<unsigned char>(content[i]);
    if (byte == ' ') return i;
    i += IsCp932LeadByte(byte) ? 2 : 1;
  }
  return std::string::npos;
}

// The action code of a rule line's first byte, or -1 when it starts no rule.
int ActionOfKind(char kind) {
  switch (kind) {
    case 'r': return CModeRule::actionReplace;
    case 'b': return CModeRule::actionInsertBefore;
    case 'a': return CModeRule::actionInsertAfter;
    case 'd': return CModeRule::actionDelete;
    default: return -1;
  }
}

}  // namespace

bool CMode::LoadFile(const std::string& path, CMessageSink& messages, std::error_code* openError) {
  if (path == kBuiltInPath) {
    LoadBuiltIn();
    return true;
  }
  CTextFileReader reader;
  if (const std::error_code error = reader.Open(path)) {
    if (openError != nullptr) *openError = error;
    return false;
  }
  ClearRules();
  SetPath(path);
  SetName(kNamelessName);

  std::string line;
  for (int lineNumber = 1; reader.ReadLine(line); ++lineNumber) {
    if (!ParseLine(line)) {
      ReportLineError(lineNumber, messages);
      return false;
    }
  }
  return true;
}

bool CMode::ParseLine(const std::string& line) {
  if (line.empty() || line[0] == 'c') return true;
  // The second byte is a separator, whatever it is; the content follows it.
  const std::string content = line.size() > 2 ? line.substr(2) : std::string();
  if (line[0] == 'n') {
    SetName(content);
    return true;
  }
  const int action = ActionOfKind(line[0]);
  if (action < 0) return false;

  std::size_t space = FindFirstSpace(content);
  if (space == std::string::npos) return false;
  // A content that starts with a space has the one-space pattern, and its
  // second byte is the separator.
  if (space == 0) space = 1;
  const std::string pattern = content.substr(0, space);
  const std::string text = content.size() > space + 1 ? content.substr(space + 1) : std::string();

  const int found = FindRule(pattern);
  if (found >= 0) {
    m_rules[static_cast<std::size_t>(found)].AddAlternative(action, text);
    return true;
  }
  CModeRule rule;
  rule.SetPattern(pattern);
  rule.AddAlternative(action, text);
  AppendRule(rule);
  return true;
}

void CMode::ReportLineError(int lineNumber, CMessageSink& messages) {
  messages.ShowMessage("第" + std::to_string(lineNumber) + "行で読み込みエラーが起きました。");
}
