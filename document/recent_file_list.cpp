#include "document/recent_file_list.h"

#include <algorithm>

namespace {

const char kSection[] = "Recent File List";

std::string EntryName(int index) { return "File" + std::to_string(index + 1); }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length in bytes of the well-formed UTF-8 sequence at `pos`, or 0 when
// the bytes there are not one (a stray continuation byte, a truncated or
// overlong sequence, a surrogate, a code point beyond U+10FFFF).
std::size_t SequenceLength(const std::string& text, std::size_t pos) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byteAt(pos);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char secondMin = 0x80;
  unsigned char secondMax = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondMin = 0xA0;  // overlong below U+0800
    if (lead == 0xED) secondMax = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondMin = 0x90;  // overlong below U+10000
    if (lead == 0xF4) secondMax = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - pos < length) return 0;
  const unsigned char second = byteAt(pos + 1);
  if (second < secondMin || second > secondMax) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byteAt(pos + i))) return 0;
  }
  return length;
}

// Characters as code points; a byte that does not belong to a well-formed
// sequence counts as one character of its own.
std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    pos += std::max<std::size_t>(SequenceLength(text, pos), 1);
  }
  return count;
}

// The position after the run of separators starting at or after `pos`.
std::size_t SkipSeparators(const std::string& path, std::size_t pos) {
  const std::size_t next = path.find_first_not_of('/', pos);
  return next == std::string::npos ? path.size() : next;
}

}  // namespace

void CRecentFileList::Read(CSettingsStore& profile) {
  m_entries.clear();
  for (int i = 0; i < kMaxFiles; ++i) {
    std::string path = profile.GetString(kSection, EntryName(i), "");
    if (!path.empty()) m_entries.push_back(std::move(path));
  }
}

void CRecentFileList::Write(CSettingsStore& profile) const {
  profile.RemoveSection(kSection);
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    profile.WriteString(kSection, EntryName(static_cast<int>(i)), m_entries[i]);
  }
}

void CRecentFileList::Add(const std::string& path) {
  if (path.empty()) return;  // nothing to open again
  const auto existing = std::find(m_entries.begin(), m_entries.end(), path);
  if (existing != m_entries.end()) {
    std::rotate(m_entries.begin(), existing, existing + 1);
    return;
  }
  m_entries.insert(m_entries.begin(), path);
  if (m_entries.size() > static_cast<std::size_t>(kMaxFiles)) m_entries.resize(kMaxFiles);
}

void CRecentFileList::Remove(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) return;
  m_entries.erase(m_entries.begin() + index);
}

std::string CRecentFileList::MenuCaption(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) return std::string();
  std::string caption = "&";
  caption += std::to_string(index + 1);
  caption += ' ';
  for (const char c : ShortenPath(m_entries[static_cast<std::size_t>(index)])) {
    if (c == '&') caption += '&';
    caption += c;
  }
  return caption;
}

std::string CRecentFileList::ShortenPath(const std::string& path, std::size_t maxCharacters) {
  if (CharacterCount(path) <= maxCharacters) return path;

  const std::size_t lastSeparator = path.rfind('/');
  const std::string fileName = lastSeparator == std::string::npos ? path : path.substr(lastSeparator + 1);
  if (CharacterCount(fileName) > maxCharacters) return fileName;

  const std::string prefix = path.starts_with('/') ? "/.../" : ".../";
  const std::size_t prefixLength = CharacterCount(prefix);
  // Drop the leading directories one at a time; the rest always starts at a
  // component, never at a separator.
  std::size_t restStart = SkipSeparators(path, 0);
  while (lastSeparator != std::string::npos && restStart <= lastSeparator) {
    restStart = SkipSeparators(path, path.find('/', restStart));
    const std::string rest = path.substr(restStart);
    if (prefixLength + CharacterCount(rest) <= maxCharacters) return prefix + rest;
  }
  return fileName;
}
