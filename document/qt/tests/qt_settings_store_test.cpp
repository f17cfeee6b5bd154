#include "document/qt/qt_settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QSettings>
#include <QString>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "document/recent_file_list.h"
#include "document/single_doc_manager.h"
#include "testing/document_fakes.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// QSettings looks up the user's configuration folder once a process, so the
// profile is moved to a folder of the tests' own before the first test, and
// the user's own is never touched.
class ProfileEnvironment final : public testing::Environment {
 public:
  void SetUp() override {
    s_configHome = std::make_unique<CTempDir>();
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", s_configHome->Path().c_str(), 1), 0);
  }
  void TearDown() override { s_configHome.reset(); }

  static const fs::path& ConfigHome() { return s_configHome->Path(); }

 private:
  static inline std::unique_ptr<CTempDir> s_configHome;
};

testing::Environment* const g_profileEnvironment = testing::AddGlobalTestEnvironment(new ProfileEnvironment);

class QtSettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // Never clear a profile outside the tests' folder.
    ASSERT_EQ(QSettings("Papaya", "Quipster").fileName(), QString::fromStdString(DefaultFile().string()));
    // Through QSettings, which keeps what it has read of the file.
    CQtSettingsStore::RemoveAll();
    fs::remove_all(OrganizationFolder());
  }

  static fs::path OrganizationFolder() { return ProfileEnvironment::ConfigHome() / "Papaya"; }
  static fs::path DefaultFile() { return OrganizationFolder() / "Quipster.conf"; }

  // A store on a copy of `file`, so that it is read from the text: the
  // QSettings of one process share what they have read and written of a file.
  CQtSettingsStore Reread(const fs::path& file) {
    const fs::path copy = m_files.Path() / ("copy" + std::to_string(++m_copies) + ".conf");
    fs::copy_file(file, copy);
    return CQtSettingsStore(QString::fromStdString(copy.string()));
  }

  // A store on a file of its own holding `text`.
  CQtSettingsStore StoreOn(const std::string& text) {
    return CQtSettingsStore(QString::fromStdString(m_files.Write("written" + std::to_string(++m_copies) + ".conf", text)));
  }

  CTempDir m_files;

 private:
  int m_copies = 0;
};

TEST_F(QtSettingsStoreTest, DefaultStoreKeepsSectionsAsGroupsOfTheConfFile) {
  CQtSettingsStore store;
  store.WriteInt("Settings", "frequency", 2);
  store.WriteString("Settings", "mode", "/modes/a.txt");
  store.Sync();

  const std::string text = CTempDir::Read(DefaultFile());
  EXPECT_NE(text.find("[Settings]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nfrequency=2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nmode=/modes/a.txt\n"), std::string::npos) << text;
}

TEST_F(QtSettingsStoreTest, StringsReadBackAsWritten) {
  const std::string values[] = {
      "/home/someone/ジョーク 集/笑い話 その1.txt",
      "",
      "a, b",  // unquoted in the file, this would read back as a list
  };
  CQtSettingsStore store;
  for (std::size_t i = 0; i < std::size(values); ++i) {
    store.WriteString("Recent File List", "File" + std::to_string(i), values[i]);
  }
  store.Sync();

  CQtSettingsStore reread = Reread(DefaultFile());
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const std::string name = "File" + std::to_string(i);
    EXPECT_EQ(store.GetString("Recent File List", name, "fallback"), values[i]);
    EXPECT_EQ(reread.GetString("Recent File List", name, "fallback"), values[i]);
  }
}

TEST_F(QtSettingsStoreTest, IntsReadBackAsWritten) {
  const int values[] = {-1, 0, 9, INT_MIN, INT_MAX};
  CQtSettingsStore store;
  for (std::size_t i = 0; i < std::size(values); ++i) {
    store.WriteInt("Settings", "value" + std::to_string(i), values[i]);
  }
  store.Sync();

  CQtSettingsStore reread = Reread(DefaultFile());
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const std::string name = "value" + std::to_string(i);
    EXPECT_EQ(store.GetInt("Settings", name, 12345), values[i]);
    EXPECT_EQ(reread.GetInt("Settings", name, 12345), values[i]);
  }
}

TEST_F(QtSettingsStoreTest, IntsAreWholeDecimalNumbersWithin32Bits) {
  CQtSettingsStore store = StoreOn(
      "[Settings]\n"
      "HTMLCut=7\n"
      "lowest=-2147483648\n"
      "highest=2147483647\n"
      "spaced = 12 \n"
      "letters=abc\n"
      "tooBig=4294967296\n"
      "justOver=2147483648\n"
      "justUnder=-2147483649\n"
      "empty=\n"
      "fraction=2.5\n"
      "list=1, 2\n"
      "plus=+5\n"
      "minus=-\n"
      "hex=0x10\n"
      "trailing=5x\n"
      "quotedSpace=\" 5\"\n");
  const std::pair<std::string, int> cases[] = {
      // The store reads what is there; HTMLCut is the document's to normalise.
      {"HTMLCut", 7},
      {"lowest", INT_MIN},
      {"highest", INT_MAX},
      {"spaced", 12},  // QSettings drops the spaces around a value
      {"letters", 77},
      {"tooBig", 77},
      {"justOver", 77},
      {"justUnder", 77},
      {"empty", 77},
      {"fraction", 77},
      {"list", 77},
      {"plus", 77},
      {"minus", 77},
      {"hex", 77},
      {"trailing", 77},
      {"quotedSpace", 77},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(store.GetInt("Settings", name, 77), expected) << name;
  }
}

TEST_F(QtSettingsStoreTest, OnlyTextOrBytesReadAsAString) {
  CQtSettingsStore store = StoreOn(
      "[Settings]\n"
      "text=abc\n"
      "list=a, b\n"
      "bytes=@ByteArray(abc)\n"
      "point=@Point(1 2)\n");
  EXPECT_EQ(store.GetString("Settings", "text", "fallback"), "abc");
  EXPECT_EQ(store.GetString("Settings", "list", "fallback"), "fallback");
  EXPECT_EQ(store.GetString("Settings", "bytes", "fallback"), "abc");
  EXPECT_EQ(store.GetString("Settings", "point", "fallback"), "fallback");
}

// File names are bytes: a Shift_JIS name unpacked from an archive must open
// again after a restart, from the recent-file list as from "modeFilePath".
TEST_F(QtSettingsStoreTest, PathsReadBackByteForByteWhateverTheirEncoding) {
  struct Case {
    const char* what;
    std::string path;
    bool keptAsText;  // readable as it is in the file, as earlier versions wrote it
  };
  const Case cases[] = {
      {"ASCII", "/home/someone/jokes/test.txt", true},
      {"UTF-8", "/home/someone/ジョーク/テスト.txt", true},
      {"CP932", "/home/someone/\x83\x65\x83X\x83g.txt", false},                 // テスト
      {"CP932 with a backslash byte", "/tmp/\x95\x5C\x8E\xA6/a=b;c.txt", false},  // 表示
      {"a stray byte", "/tmp/\xFF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQtSettingsStore::RemoveAll();
    CQtSettingsStore store;
    store.WriteString("Recent File List", "File1", c.path);
    store.WriteString("Settings", "modeFilePath", c.path);
    store.Sync();

    CQtSettingsStore reread = Reread(DefaultFile());
    EXPECT_EQ(reread.GetString("Recent File List", "File1", "fallback"), c.path);
    EXPECT_EQ(reread.GetString("Settings", "modeFilePath", "fallback"), c.path);
    const std::string text = CTempDir::Read(DefaultFile());
    EXPECT_EQ(text.find("modeFilePath=" + c.path + "\n") != std::string::npos, c.keptAsText) << text;
  }
}

TEST_F(QtSettingsStoreTest, PathsWrittenByEarlierVersionsReadAsBefore) {
  // Earlier versions wrote every path as text, a name that was no UTF-8 with
  // U+FFFD in its place; it reads as those bytes, as it always did.
  CQtSettingsStore store = StoreOn(
      "[Recent%20File%20List]\n"
      "File1=/tmp/\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.txt\n"
      "File2=/tmp/\xEF\xBF\xBD\x65.txt\n");
  EXPECT_EQ(store.GetString("Recent File List", "File1", "fallback"), "/tmp/テスト.txt");
  EXPECT_EQ(store.GetString("Recent File List", "File2", "fallback"), "/tmp/\xEF\xBF\xBD\x65.txt");
}

TEST_F(QtSettingsStoreTest, AbsentValuesGiveTheFallback) {
  CQtSettingsStore store;
  store.WriteString("Settings", "mode", "/modes/a.txt");
  store.WriteInt("Settings", "frequency", 2);

  EXPECT_EQ(store.GetString("Settings", "other", "fallback"), "fallback");
  EXPECT_EQ(store.GetString("Elsewhere", "mode", "fallback"), "fallback");
  EXPECT_EQ(store.GetInt("Settings", "other", -5), -5);
  EXPECT_EQ(store.GetInt("Elsewhere", "frequency", -5), -5);
}

TEST_F(QtSettingsStoreTest, RemoveSectionRemovesEveryValueInItAndNothingElse) {
  CQtSettingsStore store;
  store.WriteString("Recent File List", "File1", "/a.txt");
  store.WriteString("Recent File List", "File2", "/b.txt");
  store.WriteInt("Settings", "frequency", 2);
  store.WriteString("Settings", "File1", "/kept.txt");
  store.Sync();

  store.RemoveSection("Recent File List");
  store.Sync();

  CQtSettingsStore reread = Reread(DefaultFile());
  for (CQtSettingsStore* s : {&store, &reread}) {
    EXPECT_EQ(s->GetString("Recent File List", "File1", "gone"), "gone");
    EXPECT_EQ(s->GetString("Recent File List", "File2", "gone"), "gone");
    EXPECT_EQ(s->GetInt("Settings", "frequency", 0), 2);
    EXPECT_EQ(s->GetString("Settings", "File1", "gone"), "/kept.txt");
  }
  EXPECT_EQ(CTempDir::Read(DefaultFile()).find("Recent"), std::string::npos);
}

// One viewer's run, as the program has it, on the profile in `file`.
struct CViewerRun {
  explicit CViewerRun(const fs::path& file) : profile(QString::fromStdString(file.string())) {
    recentFiles.Read(profile);
    document = std::make_unique<CQuipsterDoc>(profile, messages);
    view.document = document.get();
    manager = std::make_unique<CSingleDocManager>(*document, view, window, recentFiles);
  }
  // The end of the run: the document writes its settings, then the list is
  // written, and what was written reaches the file.
  void EndDocument() {
    manager.reset();
    document.reset();
  }
  void EndList() {
    recentFiles.Write(profile);
    profile.Sync();
  }
  void Exit() {
    EndDocument();
    EndList();
  }

  CQtSettingsStore profile;
  CEventLog log;
  CLoggedMessages messages{log};
  CFakeView view{log};
  CFakeWindow window{log};
  CRecentFileList recentFiles;
  std::unique_ptr<CQuipsterDoc> document;
  std::unique_ptr<CSingleDocManager> manager;
};

TEST_F(QtSettingsStoreTest, TwoViewersOnOneFileKeepWhatEachChanged) {
  // The QSettings of one process share what they hold of a file; those of
  // two processes do not. A path through a link to the folder is another
  // file to QSettings, as it would be in another process.
  const fs::path folder = m_files.Path() / "profile";
  fs::create_directory(folder);
  fs::create_directory_symlink(folder, m_files.Path() / "link");
  const fs::path file = folder / "Quipster.conf";
  const std::string textA = m_files.Write("a.txt", "a");
  const std::string textB = m_files.Write("b.txt", "b");
  // A starts, B starts, each changes something, B ends and then A: whole
  // or while A is between its settings and its list.
  for (const bool bEndsWhileAEnds : {false, true}) {
    m_files.Write("profile/Quipster.conf", "[Settings]\nfrequency=2\n\n[Recent%20File%20List]\nFile1=/old.txt\n");
    CViewerRun a(file);
    ASSERT_TRUE(a.manager->StartUp(textA));
    CViewerRun b(m_files.Path() / "link" / "Quipster.conf");
    ASSERT_TRUE(b.manager->StartUp(textB));
    a.document->SetHtmlCut(true);
    b.document->SetFrequency(4);
    b.document->SetCppCut(true);  // absent from the profile when A started
    if (bEndsWhileAEnds) a.EndDocument();
    b.Exit();
    a.Exit();

    CQtSettingsStore result = Reread(file);
    EXPECT_EQ(result.GetInt("Settings", "frequency", -1), 4) << bEndsWhileAEnds;
    EXPECT_EQ(result.GetInt("Settings", "HTMLCut", -1), 1) << bEndsWhileAEnds;
    EXPECT_EQ(result.GetInt("Settings", "CPPCut", -1), 1) << bEndsWhileAEnds;
    EXPECT_EQ(result.GetString("Settings", "modeFilePath", ""), "????") << bEndsWhileAEnds;
    CRecentFileList recent;
    recent.Read(result);
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{textA, textB, "/old.txt"})) << bEndsWhileAEnds;
  }
}

TEST_F(QtSettingsStoreTest, RemoveAllRemovesTheFileAndTheFolder) {
  {
    CQtSettingsStore store;
    store.WriteInt("Settings", "frequency", 2);
    store.Sync();
  }
  ASSERT_TRUE(fs::exists(DefaultFile()));

  EXPECT_TRUE(CQtSettingsStore::RemoveAll());
  EXPECT_FALSE(fs::exists(OrganizationFolder()));
  EXPECT_TRUE(fs::exists(ProfileEnvironment::ConfigHome()));
  EXPECT_EQ(CQtSettingsStore().GetInt("Settings", "frequency", -1), -1);

  // Nothing left to remove is no failure, and creates nothing.
  EXPECT_TRUE(CQtSettingsStore::RemoveAll());
  EXPECT_FALSE(fs::exists(OrganizationFolder()));
}

TEST_F(QtSettingsStoreTest, RemoveAllKeepsAFolderWithOtherFilesInIt) {
  {
    CQtSettingsStore store;
    store.WriteInt("Settings", "frequency", 2);
    store.Sync();
  }
  const fs::path other = OrganizationFolder() / "Other.conf";
  std::ofstream(other) << "[Other]\nkept=1\n";

  EXPECT_TRUE(CQtSettingsStore::RemoveAll());
  EXPECT_FALSE(fs::exists(DefaultFile()));
  EXPECT_EQ(CTempDir::Read(other), "[Other]\nkept=1\n");
}

TEST_F(QtSettingsStoreTest, RemoveAllFailsWhenTheFileCannotBeRemoved) {
  // A folder in the file's place, which neither QSettings nor a file
  // removal can take away.
  fs::create_directories(DefaultFile() / "inside");

  EXPECT_FALSE(CQtSettingsStore::RemoveAll());
  EXPECT_TRUE(fs::exists(DefaultFile() / "inside"));

  fs::remove_all(OrganizationFolder());
}

// "Papaya" a file where its folder should be: known before anything is
// written, and told by Sync after a write; a profile that can be written
// tells nothing.
TEST_F(QtSettingsStoreTest, AProfileThatCannotBeWrittenIsKnownBeforeAndAfterWriting) {
  const std::string blocked = m_files.Write("Papaya", "a file") + "/Quipster.conf";
  const struct {
    std::string file;
    bool writable;
  } cases[] = {
      {blocked, false},
      {(m_files.Path() / "Folder" / "Quipster.conf").string(), true},
  };
  for (const auto& c : cases) {
    CQtSettingsStore store(QString::fromStdString(c.file));
    EXPECT_EQ(store.UnwritablePlace(), c.writable ? std::nullopt : std::optional<std::string>(c.file)) << c.file;
    store.WriteInt("Settings", "frequency", 3);
    EXPECT_EQ(store.Sync(), c.writable) << c.file;
  }
}

}  // namespace
