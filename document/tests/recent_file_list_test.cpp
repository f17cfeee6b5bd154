/*
 * Checks a list of recent paths: adding and removing, reading from and writing to a settings
 * profile, and shortening paths for menu captions. Entries stand newest first, four at most, and
 * the profile keeps them as File1 to File4 in one section. CMemorySettingsStore serves as the
 * profile, whose sections the tests fill and inspect directly. Write merges this run's additions
 * and removals into what the profile holds at that moment, so its main test reads, changes the
 * list, alters the profile and then writes.
 */
#include "document/recent_file_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/fakes.h"

namespace {

using Entries = std::vector<std::string>;

const char kSection[] = "Recent File List";

// Adds from the oldest on, so Entries() comes out the other way round: ListOf({"/a", "/b"}) holds
// "/b", "/a".
CRecentFileList ListOf(const Entries& oldestFirst) {
  CRecentFileList list;
  for (const std::string& path : oldestFirst) list.Add(path);
  return list;
}

TEST(RecentFileListRead, TakesFile1ToFile4InOrderWithoutHoles) {
  CMemorySettingsStore profile;
  // File2 is missing and File3 empty, so File4 moves up to second place. File5 and File0 lie
  // outside the range read.
  profile.sections[kSection] = {
      {"File1", "/a/one.txt"}, {"File3", ""},         {"File4", "/a/four.txt"},
      {"File5", "/a/five.txt"}, {"File0", "/a/zero.txt"}, {"Other", "/a/other.txt"},
  };
  // A File2 in another section must not fill the hole.
  profile.sections["Settings"] = {{"File2", "/a/elsewhere.txt"}};
  // The list starts with an entry to show that Read replaces the contents rather than adding to
  // them.
  CRecentFileList list = ListOf({"/old.txt"});

  list.Read(profile);

  EXPECT_EQ(list.Entries(), (Entries{"/a/one.txt", "/a/four.txt"}));
}

TEST(RecentFileListRead, AnEmptyOrNonStringSectionGivesNoEntries) {
  CMemorySettingsStore profile;
  // File1 holds a number instead of a string, which counts as no entry and not as "7".
  profile.sections[kSection] = {{"File1", 7}, {"File2", ""}};
  CRecentFileList list = ListOf({"/old.txt"});

  list.Read(profile);
  EXPECT_TRUE(list.Entries().empty());

  profile.sections.clear();
  list.Read(profile);
  EXPECT_TRUE(list.Entries().empty());
}

// Lays entries out as the profile does, counting from 1: the first, and so the newest, becomes
// File1.
CMemorySettingsStore::Section SectionOf(const Entries& entries) {
  CMemorySettingsStore::Section section;
  for (std::size_t i = 0; i < entries.size(); ++i) section["File" + std::to_string(i + 1)] = entries[i];
  return section;
}

// The list of one run, written back after another viewer has written the
// profile's list meanwhile.
TEST(RecentFileListWrite, PutsThisRunsFilesBeforeWhatTheProfileHoldsByThen) {
  struct Case {
    const char* what;
    Entries atStart;
    // Empty where this run does nothing; the loop tests it before calling.
    std::function<void(CRecentFileList&)> run;
    Entries byThen;
    Entries written;
  };
  const auto add = [](std::vector<std::string> paths) {
    // The paths are captured by copy, since the closure runs long after add() has returned.
    return [paths](CRecentFileList& list) {
      for (const std::string& path : paths) list.Add(path);
    };
  };
  // In "four at most" the run's /y, /x and /w come first, and of the profile's three just /a still
  // fits. In "removed stays removed" index 1 is /b, which is left out although the profile lists
  // it again.
  const Case cases[] = {
      {"nothing done", {"/a", "/b"}, nullptr, {"/c", "/a", "/b"}, {"/c", "/a", "/b"}},
      {"this run's first, latest first", {"/a"}, add({"/x", "/y"}), {"/c", "/a"}, {"/y", "/x", "/c", "/a"}},
      {"no duplicates", {"/a", "/b"}, add({"/b"}), {"/c", "/b", "/a"}, {"/b", "/c", "/a"}},
      {"four at most", {}, add({"/w", "/x", "/y"}), {"/a", "/b", "/c"}, {"/y", "/x", "/w", "/a"}},
      {"five of this run", {}, add({"/v", "/w", "/x", "/y", "/z"}), {"/a"}, {"/z", "/y", "/x", "/w"}},
      {"removed stays removed", {"/a", "/b", "/c"}, [](CRecentFileList& list) { list.Remove(1); },
       {"/b", "/a", "/c"}, {"/a", "/c"}},
      {"removed, then opened again", {"/a", "/b"},
       [](CRecentFileList& list) {
         list.Remove(0);
         // Adding the path again cancels its removal, so /a is written, and in front.
         list.Add("/a");
       },
       {"/b", "/a"}, {"/a", "/b"}},
      {"opened, then removed", {},
       [](CRecentFileList& list) {
         list.Add("/x");
         list.Remove(0);
       },
       {"/x", "/a"}, {"/a"}},
      {"nothing left", {"/a"}, [](CRecentFileList& list) { list.Remove(0); }, {"/a"}, {}},
  };
  for (const Case& c : cases) {
    CMemorySettingsStore profile;
    profile.sections[kSection] = SectionOf(c.atStart);
    profile.sections["Settings"] = {{"frequency", 2}};
    CRecentFileList list;
    list.Read(profile);
    if (c.run) c.run(list);
    // Takes the place of another viewer's write: the section is no longer the one this list read.
    profile.sections[kSection] = SectionOf(c.byThen);
    // A key that is not part of the list. The comparison below has no such key, so Write must
    // replace the section as a whole.
    profile.sections[kSection]["Other"] = 3;

    list.Write(profile);

    if (c.written.empty()) {
      // An empty list removes the section itself. It is looked up with count because operator[]
      // would create it.
      EXPECT_EQ(profile.sections.count(kSection), 0u) << c.what;
    } else {
      EXPECT_EQ(profile.sections[kSection], SectionOf(c.written)) << c.what;
    }
    EXPECT_EQ(profile.GetInt("Settings", "frequency", 0), 2) << c.what;
  }
}

TEST(RecentFileListWrite, ReadsBackWhatWasWritten) {
  CMemorySettingsStore profile;
  // An ampersand, Japanese characters and a relative path must come back unchanged: shortening and
  // doubling belong to the caption, not to what is stored.
  const CRecentFileList written = ListOf({"/1", "/2 &", "/3/ジョーク.txt", "relative/4"});
  written.Write(profile);

  CRecentFileList read;
  read.Read(profile);

  EXPECT_EQ(read.Entries(), written.Entries());
}

TEST(RecentFileListAdd, PutsNewestFirstMovesADuplicateAndDropsTheFifth) {
  struct Case {
    Entries added;
    Entries entries;
  };
  // `added` runs from oldest to newest, `entries` from newest to oldest.
  const Case cases[] = {
      {{"/a"}, {"/a"}},
      {{"/a", "/b", "/c"}, {"/c", "/b", "/a"}},
      {{"/a", "/b", "/c", "/a"}, {"/a", "/c", "/b"}},
      {{"/a", "/b", "/c", "/c"}, {"/c", "/b", "/a"}},
      {{"/a", "/b", "/c", "/d", "/e"}, {"/e", "/d", "/c", "/b"}},
      // Moving the oldest of a full list drops nothing.
      {{"/a", "/b", "/c", "/d", "/a"}, {"/a", "/d", "/c", "/b"}},
      // Paths are compared byte for byte: no case folding, no normalisation.
      {{"/a/B", "/a/b", "/a/./b", "/a/b/"}, {"/a/b/", "/a/./b", "/a/b", "/a/B"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListOf(c.added).Entries(), c.entries) << "added: " << testing::PrintToString(c.added);
  }
}

TEST(RecentFileListRemove, RemovesTheEntryAndIgnoresAnIndexOutOfRange) {
  struct Case {
    int index;
    Entries entries;
  };
  // The list is /d, /c, /b, /a, so index 0 takes away /d and 3 takes /a. 4 is one past the end; it
  // and -1 must change nothing.
  const Case cases[] = {
      {0, {"/c", "/b", "/a"}}, {1, {"/d", "/b", "/a"}}, {3, {"/d", "/c", "/b"}},
      {4, {"/d", "/c", "/b", "/a"}}, {-1, {"/d", "/c", "/b", "/a"}},
  };
  for (const Case& c : cases) {
    CRecentFileList list = ListOf({"/a", "/b", "/c", "/d"});
    list.Remove(c.index);
    EXPECT_EQ(list.Entries(), c.entries) << "index " << c.index;
  }

  // Index 2 would be valid in a full list, but here it is past the end: the limit is the present
  // count, not four.
  CRecentFileList list = ListOf({"/a", "/b"});
  list.Remove(2);
  EXPECT_EQ(list.Entries(), (Entries{"/b", "/a"}));
}

TEST(RecentFileListMenuCaption, NumbersTheShortenedPathAndDoublesAmpersands) {
  // The path added last gets number 1, so the captions below run backwards through this table.
  const CRecentFileList list = ListOf({
      "/home/someone/Documents/diary/2026/december.txt",
      // 30 characters as it is: the doubled "&" must not make it shorten.
      "/home/R&D/Documents/jokes1.txt",
      "&&",
      "/a/b.txt",
  });

  EXPECT_EQ(list.MenuCaption(0), "&1 /a/b.txt");
  EXPECT_EQ(list.MenuCaption(1), "&2 &&&&");
  // The path is measured before its "&" is doubled: 30 characters fit, while the 31 after doubling
  // would not.
  EXPECT_EQ(list.MenuCaption(2), "&3 /home/R&&D/Documents/jokes1.txt");
  EXPECT_EQ(list.MenuCaption(3), "&4 /.../diary/2026/december.txt");
}

TEST(RecentFileListShortenPath, KeepsTheRootAndTheLastComponentsThatFit) {
  struct Case {
    std::string path;
    std::string shortened;
  };
  // Leading folders give way to "..." until the rest fits. "/home/someone/Documents/abc.txt" has
  // 31 characters; without "/home" and with "/..." it has 30. The root counts too: a 26-character
  // name fits after ".../" (30) but not after "/.../" (31), where the name stands alone.
  const Case cases[] = {
      {"", ""},
      {"/home/a/jokes.txt", "/home/a/jokes.txt"},
      // 30 characters fit; 31 do not.
      {"/home/someone/Documents/ab.txt", "/home/someone/Documents/ab.txt"},
      {"/home/someone/Documents/abc.txt", "/.../someone/Documents/abc.txt"},
      {"/home/someone/Documents/diary/2026/december.txt", "/.../diary/2026/december.txt"},
      {"home/someone/Documents/diary/2026/december.txt", ".../diary/2026/december.txt"},
      {"someone/Documents/diary/dec.txt", ".../Documents/diary/dec.txt"},
      // What is left never starts with a separator, even after a run of them.
      {"//home//someone//Documents//diary/x.txt", "/.../Documents//diary/x.txt"},
      // Only the file name and the root fit.
      {"/home/someone/Documents/abcdefghijklmnopqrstu.txt", "/.../abcdefghijklmnopqrstu.txt"},
      {"home/someone/Documents/abcdefghijklmnopqrstuv.txt", ".../abcdefghijklmnopqrstuv.txt"},
      // Not even that: the file name alone, whole even when it is too long.
      {"/home/someone/Documents/abcdefghijklmnopqrstuv.txt", "abcdefghijklmnopqrstuv.txt"},
      {"/home/abcdefghijklmnopqrstuvwxyz.txt", "abcdefghijklmnopqrstuvwxyz.txt"},
      {"/home/abcdefghijklmnopqrstuvwxyz0.txt", "abcdefghijklmnopqrstuvwxyz0.txt"},
      {"abcdefghijklmnopqrstuvwxyz0123.txt", "abcdefghijklmnopqrstuvwxyz0123.txt"},
      {"/home/R&D/Documents/jokes/a.txt", "/.../R&D/Documents/jokes/a.txt"},
      // Characters, not bytes: 25 characters in 59 bytes fit as they are.
      {"/ホーム/ジョーク/笑い話/今年のベスト集.txt", "/ホーム/ジョーク/笑い話/今年のベスト集.txt"},
      {"/ユーザー/ドキュメント/ジョーク集/二〇二六年/十二月の笑い話.txt", "/.../ジョーク集/二〇二六年/十二月の笑い話.txt"},
      {"/home/someone/Documents/𝄞𝄞.txt", "/home/someone/Documents/𝄞𝄞.txt"},
      // A byte outside a well-formed sequence is a character of its own: a
      // sequence cut short, an overlong form, a surrogate, a stray
      // continuation byte.
      {"/home/someone/Documents/\xE3\x81" "a.txt", "/.../someone/Documents/\xE3\x81" "a.txt"},
      {"/home/someone/Documents/\xC0\xAF" "ab.txt", "/.../Documents/\xC0\xAF" "ab.txt"},
      {"/home/someone/Documents/\xED\xA0\x80.txt", "/.../someone/Documents/\xED\xA0\x80.txt"},
      {"/home/someone/Documents/\xff\xbf" "a.txt", "/.../someone/Documents/\xff\xbf" "a.txt"},
  };
  for (const Case& c : cases) {
    // Called without a limit, so these cases also fix the default of 30 characters.
    EXPECT_EQ(CRecentFileList::ShortenPath(c.path), c.shortened) << "path: " << c.path;
  }
}

TEST(RecentFileListShortenPath, TakesTheLimitGiven) {
  // The path has 16 characters. At 15, "/.../bbb/c/d.txt" would again be 16, so "bbb" goes too and
  // 12 remain; at 11 "c" goes, leaving 10. Below that the file name stays whole, even past a limit
  // of 3.
  const std::pair<std::size_t, std::string> cases[] = {
      {16, "/aaa/bbb/c/d.txt"}, {15, "/.../c/d.txt"}, {12, "/.../c/d.txt"},
      {11, "/.../d.txt"},       {10, "/.../d.txt"},   {9, "d.txt"},
      {3, "d.txt"},
  };
  for (const auto& [maxCharacters, shortened] : cases) {
    EXPECT_EQ(CRecentFileList::ShortenPath("/aaa/bbb/c/d.txt", maxCharacters), shortened) << maxCharacters;
  }
}

}  // namespace
