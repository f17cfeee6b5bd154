#include "document/quipster_doc.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <exception>
#include <type_traits>

#include "document/command_boundary.h"
#include "document/messages.h"
#include "document/mode_file_load.h"
#include "document/pipe_reading.h"
#include "engine/mode_messages.h"
#include "pass/strip_text.h"
#include "pass/transform_text.h"

namespace {

using profile_keys::kSettings;
constexpr const char* kNoDirectory = "noSet";
constexpr int kNewDocumentPauseMs = 5000;

// Sets a flag for as long as it lives: the document modified while a file
// is being read into it, say.
class CFlagWhileAlive {
 public:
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
  static_assert(std::is_nothrow_move_assignable_v<T>, "putting back must not fail");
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
  m_modePathAtStart.stored = profile.FindString(kSettings, profile_keys::kModeFilePath);
  m_frequencyAtStart.stored = profile.FindInt(kSettings, profile_keys::kFrequency);
  m_htmlCutAtStart.stored = profile.FindInt(kSettings, profile_keys::kHtmlCut);
  m_cppCutAtStart.stored = profile.FindInt(kSettings, profile_keys::kCppCut);
  // A file that cannot be opened, or too large for memory, leaves the
  // built-in mode, standing in for it; one with a bad line, like one whose
  // reading fails part way, stays as far as it got. An empty path names no
  // file to stand in for.
  const std::string modePath = m_modePathAtStart.stored.value_or(std::string(CMode::kBuiltInPath));
  RunCommand(messages, [&] { Tell(ModeLoadMessage(LoadModeFile(m_mode, modePath))); });
  if (!modePath.empty() && m_mode.GetPath() != modePath) m_strModeStandingIn = modePath;
  m_nFrequency = m_frequencyAtStart.stored.value_or(2);
  m_bHtmlCut = m_htmlCutAtStart.stored.value_or(0) != 0;
  m_bCppCut = m_cppCutAtStart.stored.value_or(0) != 0;
  m_modePathAtStart.taken = ModePathToStore();
  m_frequencyAtStart.taken = m_nFrequency;
  m_htmlCutAtStart.taken = m_bHtmlCut ? 1 : 0;
  m_cppCutAtStart.taken = m_bCppCut ? 1 : 0;
  const std::string directory = profile.GetString(kSettings, profile_keys::kCurrentDirectory, kNoDirectory);
  if (directory != kNoDirectory) {
    std::error_code ignored;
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

void CQuipsterDoc::Attach(CTextView& view, CDocumentWindow& window) {
  m_pView = &view;
  m_pWindow = &window;
  ShowStatusNotes();
}

const std::string& CQuipsterDoc::ModePathToStore() const {
  return m_strModeStandingIn.empty() ? m_mode.GetPath() : m_strModeStandingIn;
}

void CQuipsterDoc::ShowStatusNotes() {
  if (m_pWindow == nullptr) return;
  const std::string standIn = m_strModeStandingIn.empty() ? std::string() : BuiltInModeStandsInNote(m_strModeStandingIn);
  const std::string* const parts[] = {&m_strReadNote, &standIn, &m_strLeftOutNote, &m_strProfileNote};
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
  if (m_bViewReady) {
    m_messages.ShowMessage(kNewDocumentAnnouncement);
    m_pWindow->Pause(kNewDocumentPauseMs);
    m_messages.ShowMessage(kNewDocumentJoke);
  }
  return true;
}

CStatus CQuipsterDoc::OnOpenDocument(const std::string& path) {
  const CKeepingTheView keeping(*this);
  CStatus read = ReadIntoView(path);
  if (read.ok() && m_bViewReady) TransformView();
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
    m_document.m_encoding = m_shownEncoding;
    // Else the view still shows it.
    if (m_document.m_bShownBeforeTaken) m_document.RestoreViewText(*m_document.m_shownBefore);
  }
  m_document.m_shownBefore.reset();
}

void CQuipsterDoc::RestoreViewText(const std::string& text) noexcept {
  try {
    m_pView->SetText(text, m_encoding);
  } catch (const std::bad_alloc&) {
    // The view keeps the text it took last, which it holds whole.
  }
}

CStatus CQuipsterDoc::ReadIntoView(const std::string& path) {
  CReadableFile file;
  if (CStatus opened = file.Open(path, CReadableFile::PipeOpening::kWithoutWaiting); !opened.ok()) return opened;
  const CFlagWhileAlive reading(m_bModified);
  if (file.HasLength() && file.Length() == 0) {
    // An empty file replaces the text without a read.
    m_encoding = m_encodingChoice.value_or(DetectEncoding({}));
    NoteOnRead({});
    SetViewTextRead(std::string());
    return {};
  }
  CDocumentArchive archive = CDocumentArchive::Loading(file, path);
  return Serialize(archive);
}

CStatus CQuipsterDoc::Serialize(CDocumentArchive& archive) {
  if (archive.IsStoring()) {
    archive.Stored() = m_pView->GetText();
    if (IsUtf16(m_encoding)) {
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
  if (file.HasLength() && bytes.size() < length) return CStatus::Shortened(archive.Path());
  // The view ends at a zero byte, and so does what its encoding is told by.
  CFileText text = ReadFileText(std::move(bytes), m_encodingChoice, /*endAtZero=*/true);
  if (text.badUnitAt) return CStatus::BadUtf16(archive.Path(), *text.badUnitAt);
  m_encoding = text.encoding;
  NoteOnRead(text);
  SetViewTextRead(std::move(text.text));
  return {};
}

void CQuipsterDoc::NoteOnRead(const CFileText& read) {
  std::string note = read.zeroAt ? ZeroByteNote(*read.zeroAt) : std::string();
  if (read.fitsNone) note += (note.empty() ? "" : "　") + std::string(kNoEncodingFitsNote);
  m_strReadNote = std::move(note);
  ShowStatusNotes();
}

CStatus CQuipsterDoc::ReadPipe(const CReadableFile& file, const std::string& path, std::string& bytes) {
  return ReadPipeWithoutBlocking(file.Descriptor(), path, bytes, kMaxTextLength + 1, [this, &path] {
    return m_pWindow != nullptr ? m_pWindow->ShowWaiting(path) : nullptr;
  });
}

void CQuipsterDoc::TransformView() {
  const CMode& mode = ModeFor(m_encoding);
  const std::unique_ptr<CProgressSink> progress = m_pWindow->ShowProgress();
  std::string text = TransformedText(m_pView->GetText(), mode, m_nFrequency, m_bHtmlCut, m_bCppCut, *progress,
                                     static_cast<std::uint32_t>(std::time(nullptr)));
  SetViewText(std::move(text));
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
  text.resize(std::min(text.size(), text.find('\0')));
  KeepShownBefore(m_pView->SetText(std::move(text), m_encoding));
}

void CQuipsterDoc::SetViewTextRead(std::string text) {
  text.resize(std::min(text.size(), text.find('\0')));
  KeepShownBefore(m_bViewReady ? m_pView->SetTextBeforePass(std::move(text), m_encoding)
                               : m_pView->SetText(std::move(text), m_encoding));
}

void CQuipsterDoc::KeepShownBefore(std::string before) {
  if (m_shownBefore && !m_bShownBeforeTaken) {
    *m_shownBefore = std::move(before);
    m_bShownBeforeTaken = true;
  }
}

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
  if (madeNow && !note.empty() && !m_bFirstDisplay) m_messages.ShowMessage(note);
  return found->second.mode;
}

void CQuipsterDoc::ChooseEncoding(std::optional<CTextEncoding> encoding) {
  m_encodingChoice = encoding;
  Reprocess();
}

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
  CStatus written = WriteFileSafely(path, bytes);
  m_strFileBytes = std::string();  // a UTF-16 text written back, no longer needed
  return written;
}

bool CQuipsterDoc::OnViewInitialUpdate() {
  if (m_bViewReady) return false;
  m_bViewReady = true;
  if (m_strPathName.empty()) return true;
  const CFlagWhileAlive firstDisplay(m_bFirstDisplay);
  // Start-up has just read the file into the view: the pass rewrites those
  // bytes rather than reading the file a second time (a pipe's text comes
  // only once).
  RunCommand(m_messages, [this] {
    const CKeepingTheView keeping(*this);
    TransformView();
  });
  return true;
}

void CQuipsterDoc::OnSettings(CSettingsDialogRunner& dialog) {
  const std::string savedPath = m_mode.GetPath();
  // What Cancel falls back on when reading the mode again runs out of memory.
  CMode before = m_mode;
  CSettingsValues values{m_nFrequency, m_bHtmlCut, m_bCppCut};
  if (dialog.RunSettingsDialog(m_mode, values)) {
    m_nFrequency = values.frequency;
    m_bHtmlCut = values.htmlCut;
    m_bCppCut = values.cppCut;
    if (m_mode.GetRevision() != before.GetRevision()) {
      m_strModeStandingIn.clear();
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
    m_mode.LoadBuiltIn();
  }
}

void CQuipsterDoc::Tell(const std::string& message) {
  if (!message.empty()) m_messages.ShowMessage(message);
}
