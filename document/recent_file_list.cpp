#include "document/recent_file_list.h"

#include <algorithm>

#include "document/settings_store.h"
#include "engine/utf8.h"

namespace {

const char* const kSection = profile_keys::kRecentFileList;

std::string EntryName(int index) { return "File" + std::to_string(index + 1); }

// Characters as code points; a byte that does not belong to a well-formed
// sequence counts as one character of its own.
std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    char32_t ignored;
    pos += std::max<std::size_t>(DecodeUtf8Character(std::string_view(text).substr(pos), ignored), 1);
  }
  return count;
}

// The position after the run of separators starting at or after `pos`.
std::size_t SkipSeparators(const std::string& path, std::size_t pos) {
  const std::size_t next = path.find_first_not_of('/', pos);
  return next == std::string::npos ? path.size() : next;
}

bool Contains(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Puts `path` first in `paths`, moving it there when it is in already.
void MoveToTop(std::vector<std::string>& paths, const std::string& path) {
  const auto existing = std::find(paths.begin(), paths.end(), path);
  if (existing != paths.end()) {
    std::rotate(paths.begin(), existing, existing + 1);
  } else {
    paths.insert(paths.begin(), path);
  }
}

// "File1" to "File4" in order, without the absent and empty ones.
std::vector<std::string> ReadEntries(CSettingsStore& profile) {
  std::vector<std::string> entries;
  for (int i = 0; i < CRecentFileList::kMaxFiles; ++i) {
    std::string path = profile.GetString(kSection, EntryName(i), "");
    if (!path.empty()) entries.push_back(std::move(path));
  }
  return entries;
}

}  // namespace

void CRecentFileList::Read(CSettingsStore& profile) {
  m_entries = ReadEntries(profile);
  m_added.clear();
  m_removed.clear();
}

void CRecentFileList::Write(CSettingsStore& profile) const {
  // Another viewer may have written its list since this one read it.
  profile.Sync();
  std::vector<std::string> merged = m_added;
  for (const std::string& path : ReadEntries(profile)) {
    if (!Contains(merged, path) && !Contains(m_removed, path)) merged.push_back(path);
  }
  if (merged.size() > static_cast<std::size_t>(kMaxFiles)) merged.resize(kMaxFiles);
  profile.RemoveSection(kSection);
  for (std::size_t i = 0; i < merged.size(); ++i) {
    profile.WriteString(kSection, EntryName(static_cast<int>(i)), merged[i]);
  }
}

void CRecentFileList::Add(const std::string& path) {
  if (path.empty()) return;  // nothing to open again
  MoveToTop(m_entries, path);
  if (m_entries.size() > static_cast<std::size_t>(kMaxFiles)) m_entries.resize(kMaxFiles);
  MoveToTop(m_added, path);
  if (m_added.size() > static_cast<std::size_t>(kMaxFiles)) m_added.resize(kMaxFiles);
}

void CRecentFileList::Remove(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) return;
  const std::string path = m_entries[static_cast<std::size_t>(index)];
  m_entries.erase(m_entries.begin() + index);
  std::erase(m_added, path);
  if (!Contains(m_removed, path)) m_removed.push_back(path);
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
