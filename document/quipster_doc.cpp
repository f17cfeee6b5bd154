/*
 * Ties a document's file, the quip mode with its settings, the view's text and the list of rolls
 * together. An open runs from ReadIntoView through Serialize, which fixes the encoding and gives
 * the view the text as read, to TransformView, which rewrites that text by the mode converted to
 * the encoding and adds a roll. Before the view is ready an open stops after the read, and
 * OnViewInitialUpdate makes up the pass later. CKeepingTheView spans the read and the pass, so an
 * exception in either puts back the earlier text and its encoding. Settings come from the profile
 * in the constructor, and the destructor decides which go back.
 */
#include "document/quipster_doc.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <exception>
#include <type_traits>

#include "document/command_boundary.h"
#include "document/messages.h"
#include "document/mode_file_load.h"
#include "document/pipe_reading.h"
#include "document/roll_command.h"
#include "engine/mode_messages.h"
#include "pass/strip_text.h"
#include "pass/transform_text.h"

namespace {

using profile_keys::kSettings;
// Serves as the default when the profile has no directory, so a missing entry and a stored "noSet"
// both leave the working directory alone.
constexpr const char* kNoDirectory = "noSet";
constexpr int kNewDocumentPauseMs = 5000;

// Sets a flag for as long as it lives: the document modified while a file
// is being read into it, say.
class CFlagWhileAlive {
 public:
  // The destructor sets false, not the earlier value, so two of these on one flag must not
  // overlap: the inner one would clear it too early.
  explicit CFlagWhileAlive(bool& flag) : m_flag(flag) { m_flag = true; }
  ~CFlagWhileAlive() { m_flag = false; }
  CFlagWhileAlive(const CFlagWhileAlive&) = delete;
  CFlagWhileAlive& operator=(const CFlagWhileAlive&) = delete;

 private:
  bool& m_flag;
};

// Gives `value` back what it held before, `saved`, when an exception
// leaves the scope it lives in.
template <typename T>
class CPutBackOnException {
 public:
  // The move runs in a destructor while an exception is already on its way; a second exception
  // there would end the program.
  static_assert(std::is_nothrow_move_assignable_v<T>, "putting back must not fail");
  // Counts the exceptions in flight now, so that the destructor reacts to a new one and not to one
  // that was already unwinding when this was made.
  CPutBackOnException(T& value, T saved)
      : m_value(value), m_saved(std::move(saved)), m_nExceptions(std::uncaught_exceptions()) {}
  ~CPutBackOnException() {
    if (std::uncaught_exceptions() > m_nExceptions) m_value = std::move(m_saved);
  }
  CPutBackOnException(const CPutBackOnException&) = delete;
  CPutBackOnException& operator=(const CPutBackOnException&) = delete;

 private:
  T& m_value;
  T m_saved;
  int m_nExceptions;
};

}  // namespace

CQuipsterDoc::CQuipsterDoc(CSettingsStore& profile, CMessageSink& messages)
    : m_profile(profile), m_messages(messages) {
  // `stored` is what the profile held, nothing when the key was missing; `taken`, filled in
  // further down, is what this document made of it. With no frequency stored, `stored` stays empty
  // and `taken` is 2. The destructor needs both to tell a changed setting from a default.
  m_modePathAtStart.stored = profile.FindString(kSettings, profile_keys::kModeFilePath);
  m_frequencyAtStart.stored = profile.FindInt(kSettings, profile_keys::kFrequency);
  m_htmlCutAtStart.stored = profile.FindInt(kSettings, profile_keys::kHtmlCut);
  m_cppCutAtStart.stored = profile.FindInt(kSettings, profile_keys::kCppCut);
  // A file that cannot be opened, or too large for memory, leaves the
  // built-in mode, standing in for it; one with a bad line, like one whose
  // reading fails part way, stays as far as it got. An empty path names no
  // file to stand in for.
  const std::string modePath = m_modePathAtStart.stored.value_or(std::string(CMode::kBuiltInPath));
  RunCommand(messages, [&] {
    const CStatus load = LoadModeFile(m_mode, modePath);
    // A failed load that still left the mode with the wanted path got part of the file. Its
    // revision is kept rather than a flag, so the mark stops matching by itself once the mode has
    // another revision.
    if (!load.ok() && m_mode.GetPath() == modePath) m_nPartialModeRevision = m_mode.GetRevision();
    Tell(ModeLoadMessage(load));
  });
  // A relative mode path is made absolute against the directory the program started in; after
  // current_path below it would name a different file.
  NoteModeLoaded();  // before the working directory changes
  // Remembers the path that could not be loaded, so that ModePathToStore gives that path and not
  // the built-in one, and a file missing for one session is not dropped from the profile.
  if (!modePath.empty() && m_mode.GetPath() != modePath) m_strModeStandingIn = modePath;
  m_nFrequency = m_frequencyAtStart.stored.value_or(2);
  m_bHtmlCut = m_htmlCutAtStart.stored.value_or(0) != 0;
  m_bCppCut = m_cppCutAtStart.stored.value_or(0) != 0;
  // Must come after m_strModeStandingIn is settled, since ModePathToStore looks at it first.
  m_modePathAtStart.taken = ModePathToStore();
  m_frequencyAtStart.taken = m_nFrequency;
  m_htmlCutAtStart.taken = m_bHtmlCut ? 1 : 0;
  m_cppCutAtStart.taken = m_bCppCut ? 1 : 0;
  const std::string directory = profile.GetString(kSettings, profile_keys::kCurrentDirectory, kNoDirectory);
  if (directory != kNoDirectory) {
    std::error_code ignored;
    // The overload with an error code does not throw for a directory that is gone; the working
    // directory then stays as it was.
    std::filesystem::current_path(directory, ignored);
  }
  if (const std::optional<std::string> place = profile.UnwritablePlace()) m_strProfileNote = ProfileUnwritableNote(*place);
  m_bViewReady = false;
}

CQuipsterDoc::~CQuipsterDoc() {
  // Another viewer may have written its settings since this one started.
  m_profile.Sync();
  const std::string& modePath = ModePathToStore();
  if (NeedsWriteBack(m_modePathAtStart, modePath, m_profile.FindString(kSettings, profile_keys::kModeFilePath))) {
    m_profile.WriteString(kSettings, profile_keys::kModeFilePath, modePath);
  }
  WriteBackInt(profile_keys::kFrequency, m_frequencyAtStart, m_nFrequency);
  WriteBackInt(profile_keys::kHtmlCut, m_htmlCutAtStart, m_bHtmlCut ? 1 : 0);
  WriteBackInt(profile_keys::kCppCut, m_cppCutAtStart, m_bCppCut ? 1 : 0);
  // At once, so that another viewer ending now decides on what this one wrote.
  m_profile.Sync();
}

void CQuipsterDoc::WriteBackInt(const char* name, const CAtStart<int>& atStart, int now) {
  if (NeedsWriteBack(atStart, now, m_profile.FindInt(kSettings, name))) m_profile.WriteInt(kSettings, name, now);
}

// Until this call there is no window, and ShowStatusNotes returns at once. Notes gathered by the
// constructor are therefore shown from here.
void CQuipsterDoc::Attach(CTextView& view, CDocumentWindow& window) {
  m_pView = &view;
  m_pWindow = &window;
  ShowStatusNotes();
}

const std::string& CQuipsterDoc::ModePathToStore() const {
  return m_strModeStandingIn.empty() ? m_mode.GetPath() : m_strModeStandingIn;
}

// Builds the whole line anew from the separate notes, so a caller changes its own note and calls
// this, without knowing about the others. Empty notes are skipped and leave no separator behind.
void CQuipsterDoc::ShowStatusNotes() {
  if (m_pWindow == nullptr) return;
  const std::string standIn = m_strModeStandingIn.empty() ? std::string() : BuiltInModeStandsInNote(m_strModeStandingIn);
  const std::string* const parts[] = {&m_strReadNote, &m_strModeFileNote, &standIn, &m_strLeftOutNote, &m_strProfileNote};
  std::string notes;
  for (const std::string* note : parts) {
    if (note->empty()) continue;
    if (!notes.empty()) notes += "　";
    notes += *note;
  }
  m_pWindow->ShowStatusNote(notes);
}

void CQuipsterDoc::SetPathName(const std::string& path) {
  m_strPathName = path;
  SetTitle(std::filesystem::path(path).filename().string());
}

void CQuipsterDoc::SetTitle(const std::string& title) {
  m_strTitle = title;
  if (m_pWindow != nullptr) m_pWindow->ShowTitle(title);
}

bool CQuipsterDoc::OnNewDocument() {
  m_strPathName.clear();
  m_bModified = false;
  m_rolls.Clear();
  m_strRollsPath.clear();
  ShowRollStatus();
  if (m_bViewReady) {
    m_messages.ShowMessage(kNewDocumentAnnouncement);
    m_pWindow->Pause(kNewDocumentPauseMs);
    m_messages.ShowMessage(kNewDocumentJoke);
  }
  return true;
}

// The guard comes first so that it outlives both steps. The exchange uses up m_nextSeed, so a
// later open draws a fresh seed again.
CStatus CQuipsterDoc::OnOpenDocument(const std::string& path) {
  const CKeepingTheView keeping(*this);
  CStatus read = ReadIntoView(path);
  if (read.ok() && m_bViewReady) TransformView(path, std::exchange(m_nextSeed, std::nullopt));
  return read;
}

bool CQuipsterDoc::FailedWhileReading(const CStatus& status) {
  switch (status.kind()) {
    case CStatus::Kind::kTooLarge:
    case CStatus::Kind::kShortened:
    case CStatus::Kind::kReadFailed: return true;
    default: return false;
  }
}

void CQuipsterDoc::Report(const CStatus& status) { Tell(StatusMessage(status)); }

// An engaged m_shownBefore marks that a guard is at work, and one made meanwhile does nothing. The
// separate flag is needed because an empty string may also be a text that was really shown.
CQuipsterDoc::CKeepingTheView::CKeepingTheView(CQuipsterDoc& document)
    : m_document(document),
      m_shownEncoding(document.m_encoding),
      m_nExceptions(std::uncaught_exceptions()),
      m_bOutermost(!document.m_shownBefore) {
  if (!m_bOutermost) return;
  m_document.m_shownBefore.emplace();
  m_document.m_bShownBeforeTaken = false;
}

CQuipsterDoc::CKeepingTheView::~CKeepingTheView() {
  if (!m_bOutermost) return;
  if (std::uncaught_exceptions() > m_nExceptions) {
    // Goes before RestoreViewText, which hands m_encoding to the view along with the text.
    m_document.m_encoding = m_shownEncoding;
    // Else the view still shows it.
    if (m_document.m_bShownBeforeTaken) m_document.RestoreViewText(*m_document.m_shownBefore);
  }
  m_document.m_shownBefore.reset();
}

// Called from a destructor during unwinding, so nothing may leave it; running out of memory is the
// failure it absorbs.
void CQuipsterDoc::RestoreViewText(const std::string& text) noexcept {
  try {
    m_pView->SetText(text, m_encoding);
  } catch (const std::bad_alloc&) {
    // The view keeps the text it took last, which it holds whole.
  }
}

namespace {

// Device and inode tell a replaced file from the same one, size and time an edited one. The time
// is in nanoseconds: 5 s and 20 ns give 5,000,000,020.
CFileSignature SignatureOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// The file at `path` as it stands; nothing when it cannot be looked at.
std::optional<CFileSignature> SignatureAt(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return SignatureOf(status);
}

// Whether two modes have the same rules, read from the same bytes; and,
// `withLines`, from the same lines of their files.
bool SameRules(const CMode& a, const CMode& b, bool withLines) {
  // Neither path nor revision is compared, so a file read again can equal the mode in use. The
  // four-iterator std::equal also tells apart lists of different lengths.
  if (a.GetName() != b.GetName() || a.GetEncoding() != b.GetEncoding()) return false;
  const std::vector<CModeRule>& rulesA = a.GetRules();
  const std::vector<CModeRule>& rulesB = b.GetRules();
  return std::equal(rulesA.begin(), rulesA.end(), rulesB.begin(), rulesB.end(),
                    [withLines](const CModeRule& x, const CModeRule& y) {
                      return x.GetPattern() == y.GetPattern() && x.GetActions() == y.GetActions() &&
                             x.GetTexts() == y.GetTexts() && (!withLines || x.GetLines() == y.GetLines());
                    });
}

}  // namespace

CStatus CQuipsterDoc::ReadIntoView(const std::string& path) {
  CReadableFile file;
  if (CStatus opened = file.Open(path, CReadableFile::PipeOpening::kWithoutWaiting); !opened.ok()) return opened;
  struct stat status {};
  // Taken from the open descriptor and not from the path, so it describes the file being read even
  // if another is put at that path meanwhile.
  m_readSignature = ::fstat(file.Descriptor(), &status) == 0 ? SignatureOf(status) : CFileSignature{};
  const CFlagWhileAlive reading(m_bModified);
  if (file.HasLength() && file.Length() == 0) {
    // An empty file replaces the text without a read.
    m_encoding = m_encodingChoice.value_or(DetectEncoding({}));
    // This branch bypasses Serialize, so it sets the same state by hand: the encoding, where the
    // text came from, the zero-byte mark and the note.
    m_bReadFromFile = true;
    m_bReadCutAtZero = false;
    NoteOnRead({});
    SetViewTextRead(std::string());
    return {};
  }
  CDocumentArchive archive = CDocumentArchive::Loading(file, path);
  return Serialize(archive);
}

// Works in both directions. When storing, the archive gets a view of bytes held elsewhere; when
// loading, the file is read and checked before the encoding or the view changes.
CStatus CQuipsterDoc::Serialize(CDocumentArchive& archive) {
  if (archive.IsStoring()) {
    archive.Stored() = m_pView->GetText();
    if (IsUtf16(m_encoding)) {
      // The view holds a UTF-16 document as UTF-8, so its file bytes have to be made. They live in
      // a member because Stored() merely refers to them and OnSaveDocument writes them after this
      // returns.
      m_strFileBytes = FileBytes(std::string(archive.Stored()), m_encoding);
      archive.Stored() = m_strFileBytes;
    }
    return {};
  }
  CReadableFile& file = archive.File();
  // A device or a pipe has no length: reading one byte more than fits tells.
  const std::uint64_t length = file.HasLength() ? file.Length() : kMaxTextLength + 1;
  if (file.HasLength() && length > kMaxTextLength) return CStatus::TooLarge(archive.Path());
  std::string bytes;
  CStatus read = file.IsNonBlockingPipe() ? ReadPipe(file, archive.Path(), bytes)
                                          : file.Read(bytes, static_cast<std::size_t>(length));
  if (!read.ok()) return read;
  if (!file.HasLength() && bytes.size() > kMaxTextLength) return CStatus::TooLarge(archive.Path());
  // Fewer bytes than the length found on opening mean the file shrank while it was read: 100
  // expected and 60 read is reported, not shown as a shorter text.
  if (file.HasLength() && bytes.size() < length) return CStatus::Shortened(archive.Path());
  // The view ends at a zero byte, and so does what its encoding is told by.
  m_bReadFromFile = file.HasLength();
  CFileText text = ReadFileText(std::move(bytes), m_encodingChoice, /*endAtZero=*/true);
  // Returns before m_encoding and the view are touched, so the text still shown keeps the encoding
  // it belongs to.
  if (text.badUnitAt) return CStatus::BadUtf16(archive.Path(), *text.badUnitAt);
  m_bReadCutAtZero = text.zeroAt.has_value();
  m_encoding = text.encoding;
  NoteOnRead(text);
  SetViewTextRead(std::move(text.text));
  return {};
}

// Replaces the previous note even with an empty one, so a clean read takes away what the last file
// left. When both findings apply, a separator goes between them.
void CQuipsterDoc::NoteOnRead(const CFileText& read) {
  std::string note = read.zeroAt ? ZeroByteNote(*read.zeroAt) : std::string();
  if (read.fitsNone) note += (note.empty() ? "" : "　") + std::string(kNoEncodingFitsNote);
  m_strReadNote = std::move(note);
  ShowStatusNotes();
}

CStatus CQuipsterDoc::ReadPipe(const CReadableFile& file, const std::string& path, std::string& bytes) {
  // Asks for one byte more than a text may have, which lets Serialize see that the pipe held too
  // much.
  return ReadPipeWithoutBlocking(file.Descriptor(), path, bytes, kMaxTextLength + 1, [this, &path] {
    return m_pWindow != nullptr ? m_pWindow->ShowWaiting(path) : nullptr;
  });
}

void CQuipsterDoc::TransformView(const std::string& path, std::optional<std::uint32_t> seed) {
  const CMode& mode = ModeFor(m_encoding);
  // Without a given seed the clock supplies one. It is kept in a variable because the recipe must
  // name the very seed the pass used.
  const std::uint32_t used = seed.value_or(static_cast<std::uint32_t>(std::time(nullptr)));
  std::shared_ptr<CChangeList> list;
  // A null list means the changes are not recorded, which ShowRollStatus passes on as no count at
  // all, distinct from a count of 0. A long text gets a list when m_bChangesWanted asks for it.
  if (m_bChangesWanted || m_pView->GetText().size() <= kChangesListedUpTo) list = std::make_shared<CChangeList>();
  {
    // The block ends the progress display as soon as the view has the new text, before the rolls
    // are updated.
    const std::unique_ptr<CProgressSink> progress = m_pWindow->ShowProgress();
    std::string text = TransformedText(m_pView->GetText(), mode, m_nFrequency, m_bHtmlCut, m_bCppCut, *progress, used,
                                       list.get());
    SetViewText(std::move(text));
  }
  CRollChanges changes{std::move(list), mode};
  // The rolls belong to one path; opening another file starts a new list, while opening the same
  // one again adds to it.
  if (path != m_strRollsPath) {
    m_rolls.Clear();
    m_strRollsPath = path;
  }
  // The text the view showed before this open is the roll it showed.
  std::string before = m_shownBefore && m_bShownBeforeTaken ? std::move(*m_shownBefore) : std::string();
  m_rolls.Add(RecipeOf(path, used), std::move(changes), m_pView->GetText().size(), std::move(before));
  ShowRollStatus();
}

CRollRecipe CQuipsterDoc::RecipeOf(const std::string& path, std::uint32_t seed) const {
  CRollRecipe recipe;
  recipe.seed = seed;
  recipe.level = m_nFrequency;
  // The absolute path goes in, so that the command does not depend on the working directory. The
  // mode itself is copied beside it, for RollCommandLine to compare with the file later.
  recipe.modePath = m_strModeFile;
  recipe.mode = m_mode;
  recipe.stripTags = m_bHtmlCut;
  recipe.stripComments = m_bCppCut;
  recipe.encoding = m_encoding;
  recipe.encodingChosen = m_encodingChoice.has_value();
  recipe.sourcePath = path;
  recipe.source = m_readSignature;
  using Obstacle = CRollRecipe::Obstacle;
  // /dev/stdin, /dev/fd/N, /proc/self/fd/N: what stands behind them now is
  // another's by the time the command runs, even when it is a file.
  const bool standsFor = path.starts_with("/dev/") || path.starts_with("/proc/");
  // The first obstacle that applies wins: a text from a pipe that was also cut at a zero byte is
  // reported as having no file.
  if (!m_bReadFromFile || standsFor) {
    recipe.obstacle = Obstacle::kNoFile;
  } else if (m_bReadCutAtZero) {
    recipe.obstacle = Obstacle::kCutAtZero;
  } else if (m_nPartialModeRevision == m_mode.GetRevision()) {
    recipe.obstacle = Obstacle::kPartialMode;
  }
  return recipe;
}

void CQuipsterDoc::ShowRollStatus() {
  if (m_pWindow == nullptr) return;
  if (m_rolls.IsEmpty()) {
    m_pWindow->ShowRoll(std::nullopt);
    return;
  }
  const CRollRecipe& current = m_rolls.Current();
  const CRollChanges& changes = m_rolls.CurrentChanges();
  m_pWindow->ShowRoll(CRollShown{current.seed, m_rolls.Number(), m_rolls.Count(),
                                 current.obstacle == CRollRecipe::Obstacle::kNone, RollObstacleNote(current.obstacle),
                                 changes.Listed() ? std::optional<std::size_t>(changes.list->size()) : std::nullopt});
}

// The view holds the current roll's text and m_rolls gets it back on leaving: SetText returns the
// text it replaces, and Move files that under the roll being left. The encoding and the position
// in the list change after the view has accepted the text, so a failure there leaves them
// matching.
void CQuipsterDoc::ShowRoll(int step) {
  if (!m_rolls.CanMove(step)) return;
  const CTextView::CPlace place = m_pView->Place();
  const CTextEncoding encoding = m_rolls.RecipeAt(step).encoding;
  // A copy, so that the roll's text stays should the view fail to take it.
  std::string shown = m_pView->SetText(std::string(m_rolls.TextAt(step)), encoding);
  m_encoding = encoding;
  m_rolls.Move(step, std::move(shown));
  m_pView->ShowPlace(place);
  ShowRollStatus();
}

// Gives nothing when there is no roll or an obstacle stands, without touching `changed`. When a
// file has changed since the roll, `changed` receives the note that says which.
std::optional<std::string> CQuipsterDoc::RollCommandLine(std::string* changed) const {
  if (m_rolls.IsEmpty() || m_rolls.Current().obstacle != CRollRecipe::Obstacle::kNone) return std::nullopt;
  const CRollRecipe& recipe = m_rolls.Current();
  const auto tell = [changed](const std::string& note) {
    if (changed != nullptr) *changed = note;
    return std::nullopt;
  };
  // A file that can no longer be looked at gives no signature, which differs from the recorded one
  // and so counts as changed.
  if (SignatureAt(recipe.sourcePath) != recipe.source) return tell(FileChangedSinceRollNote(recipe.sourcePath));
  if (recipe.modePath != CMode::kBuiltInPath) {
    CMode now;
    // Compared by rules without their line numbers, since a rule moved to another line gives the
    // same result. It is read into a local mode, so the one in use stays.
    if (!LoadModeFile(now, recipe.modePath).ok() || !SameRules(now, recipe.mode, false)) {
      return tell(FileChangedSinceRollNote(recipe.modePath));
    }
  }
  return QuipCommandLine(recipe);
}

// Built-in and empty paths stay as they are, and so does one that cannot be made absolute. The
// rest is tidied by text alone: /home/u/../m/a becomes /home/m/a without asking the disk.
void CQuipsterDoc::NoteModeLoaded() {
  const std::string& path = m_mode.GetPath();
  std::error_code unknown;
  const std::filesystem::path absolute =
      path == CMode::kBuiltInPath || path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, unknown);
  m_strModeFile = absolute.empty() ? path : absolute.lexically_normal().string();
}

void CQuipsterDoc::OnModeFileChanged() {
  if (m_strModeFile == CMode::kBuiltInPath || m_strModeFile.empty()) return;
  // Read beside the mode in use, which stays unless the file reads whole.
  CMode reread;
  const CStatus load = LoadModeFile(reread, m_strModeFile);
  if (!load.ok()) {
    m_strModeFileNote = ModeFileNotRereadNote(StatusMessage(load));
    ShowStatusNotes();
    return;
  }
  m_strModeFileNote.clear();
  ShowStatusNotes();
  // Saved as it was (an editor's save without an edit): nothing to show.
  // Rules moved to other lines are shown anew, for the lines they name.
  if (SameRules(reread, m_mode, true) && !m_nPartialModeRevision) return;
  reread.SetPath(m_mode.GetPath());  // as the profile has it
  m_mode = std::move(reread);
  m_nPartialModeRevision.reset();
  // The pass is repeated if the open document is the one the rolls belong to; otherwise the new
  // rules wait for the next open.
  if (m_rolls.IsEmpty() || m_strPathName != m_strRollsPath) return;
  // With the same seed again, the differences the user sees come from the edited rules and not
  // from new random choices.
  m_nextSeed = m_rolls.Current().seed;
  Reprocess();
  // An open that fails before its pass leaves the seed unused, and it must not reach a later,
  // unrelated open.
  m_nextSeed.reset();
}

void CQuipsterDoc::TransformText(std::string& text, const CMode& mode, int level, bool stripTags,
                                 bool stripComments, CProgressSink& progress) {
  ::TransformText(text, mode, level, stripTags, stripComments, progress);
}

void CQuipsterDoc::TransformText(std::string& text, const CMode& mode, int level, bool stripTags,
                                 bool stripComments, CProgressSink& progress, std::uint32_t seed) {
  ::TransformText(text, mode, level, stripTags, stripComments, progress, seed);
}

void CQuipsterDoc::StripTags(std::string& text) { ::StripTags(text); }

void CQuipsterDoc::StripComments(std::string& text) { ::StripComments(text); }

void CQuipsterDoc::SetViewText(std::string text) {
  // Cuts at the first zero byte: "ab", a zero and "cd" make 5 bytes, find gives 2, and 2 remain.
  // With no zero byte find gives npos, the largest size, so the full length stays.
  text.resize(std::min(text.size(), text.find('\0')));
  KeepShownBefore(m_pView->SetText(std::move(text), m_encoding));
}

void CQuipsterDoc::SetViewTextRead(std::string text) {
  text.resize(std::min(text.size(), text.find('\0')));
  // Once the view is ready, OnOpenDocument runs a pass straight after the read, and the view is
  // told so; before that, the text as read is what it shows for now.
  KeepShownBefore(m_bViewReady ? m_pView->SetTextBeforePass(std::move(text), m_encoding)
                               : m_pView->SetText(std::move(text), m_encoding));
}

// An open sets the text twice, first as read and then as rewritten. The first call brings what the
// user was looking at and is kept; the second brings the raw text and is dropped.
void CQuipsterDoc::KeepShownBefore(std::string before) {
  if (m_shownBefore && !m_bShownBeforeTaken) {
    *m_shownBefore = std::move(before);
    m_bShownBeforeTaken = true;
  }
}

// Conversions are cached by encoding for one revision of the mode, and a new revision empties the
// cache. The returned reference points into that cache, so it must not be held across a change of
// mode.
const CMode& CQuipsterDoc::ModeFor(CTextEncoding encoding) {
  if (m_nModeForRevision != m_mode.GetRevision()) {
    m_modeFor.clear();
    m_nModeForRevision = m_mode.GetRevision();
  }
  auto found = m_modeFor.find(encoding);
  const bool madeNow = found == m_modeFor.end();
  if (madeNow) found = m_modeFor.emplace(encoding, ConvertMode(m_mode, encoding)).first;
  const std::vector<int>& leftOut = found->second.leftOutLines;
  const std::string note = leftOut.empty() ? std::string() : m_mode.GetPath() + " の" + LeftOutRulesMessage(leftOut, encoding);
  m_strLeftOutNote = note;
  ShowStatusNotes();
  // The message appears when the conversion is made, not on each later use of it, and is held back
  // during the first display. The status note above is set in either case.
  if (madeNow && !note.empty() && !m_bFirstDisplay) m_messages.ShowMessage(note);
  return found->second.mode;
}

// No value goes back to detecting the encoding from the file's bytes.
void CQuipsterDoc::ChooseEncoding(std::optional<CTextEncoding> encoding) {
  m_encodingChoice = encoding;
  Reprocess();
}

// Reads the file again and does not reuse the view's text, which the last pass has already
// rewritten. The place is taken before the open replaces the text and given back if that
// succeeded.
void CQuipsterDoc::Reprocess() {
  const std::string path = m_strPathName;
  if (path.empty()) return;
  const CTextView::CPlace place = m_pView->Place();
  const CStatus opened = OnOpenDocument(path);
  if (opened.ok()) m_pView->ShowPlace(place);
  Report(opened);
}

CStatus CQuipsterDoc::OnSaveDocument(const std::string& path) {
  std::string_view bytes;
  CDocumentArchive archive = CDocumentArchive::Storing(bytes, path);
  if (CStatus stored = Serialize(archive); !stored.ok()) return stored;
  // `bytes` refers to the view's text or to m_strFileBytes, so neither may change until the write
  // has returned.
  CStatus written = WriteFileSafely(path, bytes);
  m_strFileBytes = std::string();  // a UTF-16 text written back, no longer needed
  return written;
}

// Does its work once; a later call returns false.
bool CQuipsterDoc::OnViewInitialUpdate() {
  if (m_bViewReady) return false;
  m_bViewReady = true;
  if (m_strPathName.empty()) return true;
  const CFlagWhileAlive firstDisplay(m_bFirstDisplay);
  // Start-up has just read the file into the view: the pass rewrites those
  // bytes rather than reading the file a second time (a pipe's text comes
  // only once).
  RunCommand(m_messages, [this] {
    // Made inside the command, so the view is put back before an exception gets out to RunCommand.
    const CKeepingTheView keeping(*this);
    TransformView(m_strPathName, std::nullopt);
  });
  return true;
}

void CQuipsterDoc::OnSettings(CSettingsDialogRunner& dialog) {
  const std::string savedPath = m_mode.GetPath();
  // What Cancel falls back on when reading the mode again runs out of memory.
  CMode before = m_mode;
  CSettingsValues values{m_nFrequency, m_bHtmlCut, m_bCppCut};
  // The dialog works on m_mode itself but on a copy of the other values. Cancel therefore has to
  // undo the mode and can simply drop the rest.
  if (dialog.RunSettingsDialog(m_mode, values)) {
    m_nFrequency = values.frequency;
    m_bHtmlCut = values.htmlCut;
    m_bCppCut = values.cppCut;
    if (m_mode.GetRevision() != before.GetRevision()) {
      // The user now has a mode loaded by the dialog, so the path that failed at start no longer
      // stands to be stored in its place.
      m_strModeStandingIn.clear();
      m_strModeFileNote.clear();
      NoteModeLoaded();
      ShowStatusNotes();
    }
    Reprocess();
    return;
  }
  const CPutBackOnException<CMode> putBack(m_mode, std::move(before));
  const CStatus load = LoadModeFile(m_mode, savedPath);
  Tell(ModeLoadMessage(load));
  if (!load.ok()) {
    m_messages.ShowMessage(kCancelFailedMessage);
    // Reading the old file again failed, so the built-in mode takes over rather than whatever part
    // was loaded.
    m_mode.LoadBuiltIn();
  }
  NoteModeLoaded();  // from the working directory it was read again in
}

void CQuipsterDoc::Tell(const std::string& message) {
  if (!message.empty()) m_messages.ShowMessage(message);
}
