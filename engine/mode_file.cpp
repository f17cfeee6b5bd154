#include "engine/mode_file.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "engine/mode_file_source.h"
#include "engine/mode_messages.h"
#include "engine/text_lines.h"
#include "engine/utf16.h"
#include "engine/utf8.h"

namespace {

constexpr std::string_view kNamelessName = "\x8C\xA0" "\x95\xBA" "\x89\x71";  // 権兵衛

// The position of the first space of `content`, reading it character by
// character in `encoding`: in CP932 a lead byte and the byte after it are
// passed over together.
std::size_t FindFirstSpace(std::string_view content, CTextEncoding encoding) {
  const CEncodingInfo& info = EncodingInfo(encoding);
  // A UTF-8 step takes a byte below 0x80 only as a character of its own,
  // so that the first space byte is the first space character.
  if (info.textEncoding == CTextEncoding::kUtf8) return content.find(' ');
  std::size_t i = 0;
  while (i < content.size()) {
    if (content[i] == ' ') return i;
    i += info.CharacterLength(content.substr(i));
  }
  return std::string::npos;
}

// The UTF-16 byte order that `bytes` begin with the byte-order mark of, if
// any.
std::optional<CTextEncoding> Utf16ByteOrderOf(std::string_view bytes) {
  if (bytes.starts_with(kUtf16LeByteOrderMark)) return CTextEncoding::kUtf16Le;
  if (bytes.starts_with(kUtf16BeByteOrderMark)) return CTextEncoding::kUtf16Be;
  return std::nullopt;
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

CStatus CModeFileParser::LoadFile(const std::string& path) {
  if (path == CMode::kBuiltInPath) {
    m_mode.LoadBuiltIn();
    return {};
  }
  std::string bytes;
  CStatus read = ReadModeFile(path, bytes);
  // A file that was opened changes the mode, even where reading it failed.
  const bool opened = read.ok() || read.kind() == CStatus::Kind::kReadFailed;
  if (!opened) return read;
  m_mode.ClearRules();
  m_mode.SetPath(path);
  m_mode.SetName(kNamelessName);
  if (!read.ok()) return read;

  // A UTF-16 file is read as its UTF-8 form, which the mode then is in.
  // Only its byte-order mark tells UTF-16, so that the whole text is looked
  // at once, for the other encodings, and only up to a Ctrl-Z.
  const std::optional<CTextEncoding> utf16 = Utf16ByteOrderOf(bytes);
  if (utf16) {
    CFileText utf8 = ReadFileText(std::move(bytes), *utf16, /*endAtZero=*/false);
    if (utf8.badUnitAt) return CStatus::BadUtf16(path, *utf8.badUnitAt);
    bytes = std::move(utf8.text);
  }
  std::string_view text = EndAtCtrlZ(bytes);
  m_mode.SetEncoding(utf16 ? CTextEncoding::kUtf8 : DetectEncoding(text));
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());

  // Room for a rule a line, so that the rules are never moved as they come
  // (which for a large mode touches twice their memory).
  m_mode.ReserveRules(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  CTextLines lines(text);
  std::string_view line;
  for (int lineNumber = 1; lines.Next(line); ++lineNumber) {
    if (!ParseLine(line, lineNumber)) {
      // Not UTF-8 and not CP932 either: perhaps another encoding.
      const bool otherEncoding =
          m_mode.GetEncoding() == CTextEncoding::kCp932 && !IsValidText(text, CTextEncoding::kCp932);
      return ReportLineError(lineNumber, line, otherEncoding);
    }
  }
  return {};
}

bool CModeFileParser::ParseLine(std::string_view line, int lineNumber) {
  if (line.empty() || line[0] == 'c') return true;
  // The second byte is a separator, whatever it is; the content follows it.
  const std::string_view content = line.size() > 2 ? line.substr(2) : std::string_view();
  if (line[0] == 'n') {
    m_mode.SetName(content);
    return true;
  }
  const int action = ActionOfKind(line[0]);
  if (action < 0) return false;

  std::size_t space = FindFirstSpace(content, m_mode.GetEncoding());
  if (space == std::string::npos) return false;
  // A content that starts with a space has the one-space pattern, and its
  // second byte is the separator.
  if (space == 0) space = 1;
  const std::string_view pattern = content.substr(0, space);
  std::string text(content.size() > space + 1 ? content.substr(space + 1) : std::string_view());

  const int found = m_mode.FindRule(pattern);
  if (found >= 0) {
    m_mode.AddAlternative(static_cast<std::size_t>(found), action, std::move(text), lineNumber);
    return true;
  }
  CModeRule rule;
  rule.SetPattern(std::string(pattern));
  rule.AddAlternative(action, std::move(text), lineNumber);
  m_mode.AppendRule(std::move(rule));
  return true;
}

CStatus CModeFileParser::ReportLineError(int lineNumber, std::string_view line, bool otherEncoding) const {
  const std::string shown = ShownLine(line, m_mode.GetEncoding());
  return otherEncoding ? CStatus::BadLineInUnknownEncoding(m_mode.GetPath(), lineNumber, shown)
                       : CStatus::BadLine(m_mode.GetPath(), lineNumber, shown);
}

CStatus CMode::LoadFile(const std::string& path) { return CModeFileParser(*this).LoadFile(path); }

bool CMode::ParseLine(std::string_view line, int lineNumber) {
  return CModeFileParser(*this).ParseLine(line, lineNumber);
}
