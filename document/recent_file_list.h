#ifndef QUIPSTER_DOCUMENT_RECENT_FILE_LIST_H_
#define QUIPSTER_DOCUMENT_RECENT_FILE_LIST_H_

#include <cstddef>
#include <string>
#include <vector>

#include "document/settings_store.h"

// The files opened last, most recent first, at most kMaxFiles of them. Kept
// in the profile section "Recent File List" as "File1" (the most recent) to
// "File4". Paths are the platform's own file names, compared byte for byte.
//
// Several viewers may share the profile, each with a list of its own that it
// writes back at its end; the list therefore remembers what this run did to
// it, and the write merges that with what the profile holds by then.
class CRecentFileList {
 public:
  static constexpr int kMaxFiles = 4;
  static constexpr std::size_t kMaxDisplayLength = 30;

  // Replaces the entries by those in the profile: "File1" to "File4" in
  // order, skipping absent and empty ones. A run begins: nothing added or
  // removed yet.
  void Read(CSettingsStore& profile);
  // Replaces the section, "File1" for the first, by the files of this run
  // (those added since Read, the latest first), then the entries the profile
  // holds by now (read afresh: CSettingsStore::Sync) that this run neither
  // has already nor removed, kMaxFiles in all. The entries here stay as
  // they are.
  void Write(CSettingsStore& profile) const;

  // Puts `path` at the top; an entry with the same path moves there, and the
  // oldest entry drops off when the list is full. A file of this run.
  void Add(const std::string& path);
  // Removes entry `index` (0 is the most recent); the others move up. It
  // stays out of the profile's list too, unless added again.
  void Remove(int index);

  const std::vector<std::string>& Entries() const { return m_entries; }

  // The menu caption of entry `index`: "&1 " for the first (its number as
  // the mnemonic), then its path shortened by ShortenPath, with every "&"
  // doubled so that it shows as itself.
  std::string MenuCaption(int index) const;

  // `path` in at most `maxCharacters` characters (UTF-8 code points): as it
  // is when it fits; otherwise its root ("/" for an absolute path), "...",
  // and as many of its last components as fit, the file name at least, as
  // in "/.../diary/2026/december.txt". A file name that is longer than
  // `maxCharacters` on its own is given whole.
  static std::string ShortenPath(const std::string& path, std::size_t maxCharacters = kMaxDisplayLength);

 private:
  std::vector<std::string> m_entries;
  // Since Read: the files added, the latest first (as many as the list
  // holds), and the entries removed (those added again are among the first).
  std::vector<std::string> m_added;
  std::vector<std::string> m_removed;
};

#endif  // QUIPSTER_DOCUMENT_RECENT_FILE_LIST_H_
