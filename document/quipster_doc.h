#ifndef QUIPSTER_DOCUMENT_QUIPSTER_DOC_H_
#define QUIPSTER_DOCUMENT_QUIPSTER_DOC_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "document/document_window.h"
#include "document/file_access.h"
#include "document/settings_dialog_runner.h"
#include "document/settings_store.h"
#include "document/message_sink.h"
#include "document/roll_history.h"
#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "engine/text_encoding.h"
#include "pass/progress_sink.h"

// A file being loaded into the document or its text being stored: the text
// to store is the view's own, lent (as the view lends it) rather than
// copied, which would take a long text's size again.
class CDocumentArchive {
 public:
  static CDocumentArchive Loading(CReadableFile& file, const std::string& path) { return {&file, nullptr, path}; }
  static CDocumentArchive Storing(std::string_view& bytes, const std::string& path) { return {nullptr, &bytes, path}; }

  bool IsStoring() const { return m_pStored != nullptr; }
  CReadableFile& File() const { return *m_pFile; }
  std::string_view& Stored() const { return *m_pStored; }
  const std::string& Path() const { return m_strPath; }

 private:
  CDocumentArchive(CReadableFile* file, std::string_view* stored, std::string path)
      : m_pFile(file), m_pStored(stored), m_strPath(std::move(path)) {}

  CReadableFile* m_pFile;
  std::string_view* m_pStored;
  std::string m_strPath;
};

// The one document of the program. It owns the mode and the settings for the
// whole run: they are read from the profile when it is constructed and, as
// far as the run changed them, written back when it is destroyed; they
// change in between only through the settings command. The text itself
// lives in the view; opening a file reads it into the view and, once the
// view is ready, rewrites it there with the transformation pass. The
// document is reused for every New and Open.
//
// A text is CP932 or UTF-8: each file is detected as it is read (or taken in
// the encoding the user chose for the run), shown as characters of its
// encoding and rewritten with the mode written in that encoding; the bytes
// themselves are never converted.
//
// The pass and the strips are the pass library's (pass/), which the filter
// and the tests call directly.
class CQuipsterDoc {
 public:
  // The longest text the view holds, 1 GiB; a longer file is refused, and
  // so is a pipe or a device that goes on past it.
  static constexpr std::size_t kMaxTextLength = std::size_t{1} << 30;

  // Reads the settings from the profile section "Settings" and loads the
  // mode they name; a mode file with a bad line is told of through
  // `messages` and stays partly loaded. A mode file that cannot be
  // read (on a drive not mounted, say) stays the user's choice: the built-in
  // mode stands in for it, as the status bar says, until the user chooses a
  // mode, and the profile keeps its path. Changes the working directory when
  // "CurrentDirectory" names one.
  CQuipsterDoc(CSettingsStore& profile, CMessageSink& messages);
  // Writes back the settings the run changed, leaving those that another
  // viewer on the same profile may have changed since (see NeedsWriteBack).
  ~CQuipsterDoc();
  CQuipsterDoc(const CQuipsterDoc&) = delete;
  CQuipsterDoc& operator=(const CQuipsterDoc&) = delete;

  // The view and the main window, once they exist. Nothing is transformed
  // before, since the view is not ready. The status bar tells from now on
  // of a mode that stands in for another and of a profile that cannot be
  // written.
  void Attach(CTextView& view, CDocumentWindow& window);

  // The path of the open file (absolute), empty while none is open.
  const std::string& GetPathName() const { return m_strPathName; }
  // Sets the path, and the title to the file's name without folders.
  void SetPathName(const std::string& path);
  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(const std::string& title);
  // Set only while a file is being read into the view.
  bool IsModified() const { return m_bModified; }

  // Tells the user of a failure, in the viewer's words (StatusMessage,
  // messages.h): what every command does with the status of the operation
  // it ran. Nothing for OK, nor for a wait the user gave up.
  void Report(const CStatus& status);

  // A new, untitled document: clears the path. Once the view is ready,
  // announces a virus, waits five seconds, and admits the joke. The text
  // stays. Always true.
  bool OnNewDocument();
  // Reads the file at `path` into the view, in the encoding chosen for the
  // run or the one it is detected in; once the view is ready, rewrites the
  // text there with the pass, showing progress. A named pipe or a pipe is
  // read without blocking: while its writer is slow the window waits for
  // its text (CDocumentWindow::ShowWaiting), and one that nobody writes to
  // is refused (kNoWriter). Shows nothing. On failure the view keeps its
  // text, and the status tells how far the open got: the file had been
  // opened and then could not be read whole (kTooLarge, kShortened,
  // kReadFailed: FailedWhileReading), or it failed before anything changed
  // (kCannotOpen, kNoWriter, and kCancelled when the user gave up waiting
  // for a pipe's text). Running out of memory throws std::bad_alloc, the
  // view and the document as they were (see RunCommand).
  CStatus OnOpenDocument(const std::string& path);
  // Whether an open that failed with `status` had opened the file and then
  // could not read it whole.
  static bool FailedWhileReading(const CStatus& status);
  // Opens the document's own file again, if it has one, and reports a
  // failure; path and title stay, and on success so does the reader's place
  // in the view (the line at the top of the window).
  void Reprocess();
  // The reload command.
  void OnReload() { Reprocess(); }
  // Writes the view's text as it stands to `path`, replacing an old file only
  // once the new one is complete (WriteFileSafely). Shows nothing; on
  // failure the old file is untouched, unless the status says it was partly
  // rewritten (running out of memory throws before anything is written).
  // Path and title are the caller's business.
  CStatus OnSaveDocument(const std::string& path);
  // Loads the archive's file into the view, or stores the view's text into
  // the archive. Shows nothing; loading fails with kTooLarge, kShortened (a
  // file shorter than its length), kReadFailed, or a pipe's statuses
  // (ReadPipeWithoutBlocking).
  CStatus Serialize(CDocumentArchive& archive);

  // The view's first display: makes the document ready and transforms the
  // text start-up read from the open file, which is not read again. Running
  // out of memory is told, and the view shows the text as read. True only
  // the first time.
  bool OnViewInitialUpdate();

  // The settings command: runs the dialog on the document's mode and values.
  // OK takes the values over and transforms the open file afresh (also when
  // nothing changed); a mode chosen in the dialog (the built-in one too)
  // ends a stand-in. Cancel reads the mode that was in use again from its
  // path, falling back to the built-in mode with a message when that fails;
  // should that run out of memory, the mode is the one before the dialog
  // as the exception passes.
  void OnSettings(CSettingsDialogRunner& dialog);

  // The rolls: each pass over the document's file (the first display, every
  // Reload, the settings' OK, an encoding chosen, the mode file read again)
  // is kept, with how it was made, as CRollHistory says; New and an Open of
  // another file start the history afresh. The status bar shows the roll the
  // view shows (CDocumentWindow::ShowRoll).
  const CRollHistory& GetRolls() const { return m_rolls; }
  // Shows the roll `step` rolls from the one shown (-1 the one before, 1 the
  // one after), as it was made, without a pass; the reader's place stays.
  // Nothing when there is no such roll.
  bool CanShowRoll(int step) const { return m_rolls.CanMove(step); }
  void ShowRoll(int step);
  // The filter's command line that gives the text shown again
  // (QuipCommandLine), in the platform's bytes; nothing while no roll is
  // shown or the filter could not give its text (CRollRecipe::Obstacle),
  // nor when the file or the mode file is no longer what the roll was made
  // of, which `changed` then tells (in the viewer's words).
  std::optional<std::string> RollCommandLine(std::string* changed = nullptr) const;
  // The changes of each pass are listed (pass/change_list.h) and kept with
  // its roll, for a text of up to kChangesListedUpTo bytes; for a longer
  // one only while they are wanted, as their list takes memory by the
  // change.
  static constexpr std::size_t kChangesListedUpTo = std::size_t{16} << 20;
  void SetChangesWanted(bool wanted) { m_bChangesWanted = wanted; }

  // The mode file in use was written anew: it is read again, and the
  // document's file transformed afresh with the seed of the roll shown, so
  // that the author sees what the edit did. A file that cannot be read, or
  // stops at a bad line, leaves the mode and the text as they were, and the
  // status bar tells why until the mode is read whole. Nothing for the
  // built-in mode, nor for a file saved with the same rules.
  void OnModeFileChanged();
  // The mode file in use, absolute (as loaded), or CMode::kBuiltInPath.
  const std::string& GetModeFile() const { return m_strModeFile; }

  // The encoding of the text in the view.
  CTextEncoding GetEncoding() const { return m_encoding; }
  // The encoding files are read in for the rest of the run; nothing to
  // detect each one's (the default).
  const std::optional<CTextEncoding>& GetEncodingChoice() const { return m_encodingChoice; }
  // Chooses the encoding for the rest of the run and opens the document's
  // file again in it, with a fresh pass.
  void ChooseEncoding(std::optional<CTextEncoding> encoding);

  bool IsViewReady() const { return m_bViewReady; }
  CMode& GetMode() { return m_mode; }
  const CMode& GetMode() const { return m_mode; }
  int GetFrequency() const { return m_nFrequency; }
  bool GetHtmlCut() const { return m_bHtmlCut; }
  bool GetCppCut() const { return m_bCppCut; }
  void SetFrequency(int level) { m_nFrequency = level; }
  void SetHtmlCut(bool on) { m_bHtmlCut = on; }
  void SetCppCut(bool on) { m_bCppCut = on; }

  // The pass and the strips by the document's names for them: they forward
  // to pass/transform_text.h and pass/strip_text.h.
  static void TransformText(std::string& text, const CMode& mode, int level, bool stripTags,
                            bool stripComments, CProgressSink& progress);
  static void TransformText(std::string& text, const CMode& mode, int level, bool stripTags,
                            bool stripComments, CProgressSink& progress, std::uint32_t seed);
  static void StripTags(std::string& text);
  static void StripComments(std::string& text);

 private:
  // Reads the file into the view as it stands.
  CStatus ReadIntoView(const std::string& path);
  // Reads a pipe opened without blocking into `bytes`, waiting in the
  // window.
  CStatus ReadPipe(const CReadableFile& file, const std::string& path, std::string& bytes);
  // The pass over the view's text, with the seed given or the time; the
  // result is a new roll.
  void TransformView(const std::string& path, std::optional<std::uint32_t> seed);
  // How the roll of `path` just made with `seed` was made.
  CRollRecipe RecipeOf(const std::string& path, std::uint32_t seed) const;
  // The mode was loaded: the absolute path of its file is taken (from the
  // working directory it was loaded in).
  void NoteModeLoaded();
  // Tells the window which roll is shown.
  void ShowRollStatus();
  // The view holds a zero-terminated text: what follows a zero byte is gone.
  // Once the view is ready, a file as read is only held there until the
  // pass has rewritten it.
  void SetViewText(std::string text);
  void SetViewTextRead(std::string text);
  // While a CKeepingTheView lives, the first text the view gave back.
  // Keeps what reading a file found odd for the status bar, and shows it.
  void NoteOnRead(const CFileText& read);
  void KeepShownBefore(std::string before);
  // The mode written in `encoding`, made once per mode and encoding. Which
  // of its rules are left out is told in the status bar for as long as a
  // text rewritten with it is shown, and the first time in a message too,
  // except while the view first shows a text (at start-up).
  const CMode& ModeFor(CTextEncoding encoding);
  // The notes on the mode and the profile, in the status bar at once.
  void ShowStatusNotes();
  // Shows `message`, unless it is empty (a failure nobody is told of).
  void Tell(const std::string& message);
  // The path the profile is to hold for the mode: the mode's, or the one
  // the built-in mode stands in for.
  const std::string& ModePathToStore() const;
  // While one lives, an exception that leaves its scope (memory running
  // out) gives the view back the text it showed before, in its encoding.
  // That text is kept as the view gives it back when it is first replaced,
  // rather than copied beforehand. One within another leaves it to the
  // outer one.
  class CKeepingTheView {
   public:
    explicit CKeepingTheView(CQuipsterDoc& document);
    ~CKeepingTheView();
    CKeepingTheView(const CKeepingTheView&) = delete;
    CKeepingTheView& operator=(const CKeepingTheView&) = delete;

   private:
    CQuipsterDoc& m_document;
    CTextEncoding m_shownEncoding;
    int m_nExceptions;  // uncaught as it began
    bool m_bOutermost;
  };
  // Puts back the text the view showed before an open that ran out of
  // memory; failing that too, the view keeps what it holds.
  void RestoreViewText(const std::string& text) noexcept;

  // A setting as the run began: what the profile held (nullopt: nothing
  // readable) and the value the document took from it, as it writes it.
  template <typename T>
  struct CAtStart {
    std::optional<T> stored;
    T taken{};
  };
  // Whether the end of the run writes `now` over `current`, what the
  // profile holds by then: when the run changed the value from what it took;
  // otherwise only to put right what it found (a value absent, not in the
  // form written, a mode file gone) and only while the profile still holds
  // just that, so that a value another viewer wrote meanwhile stays.
  template <typename T>
  static bool NeedsWriteBack(const CAtStart<T>& atStart, const T& now, const std::optional<T>& current) {
    if (now != atStart.taken) return true;
    return atStart.stored != now && current == atStart.stored;
  }

  void WriteBackInt(const char* name, const CAtStart<int>& atStart, int now);

  bool m_bViewReady = false;
  bool m_bFirstDisplay = false;  // while OnViewInitialUpdate runs
  CAtStart<std::string> m_modePathAtStart;
  CAtStart<int> m_frequencyAtStart;
  CAtStart<int> m_htmlCutAtStart;
  CAtStart<int> m_cppCutAtStart;
  CMode m_mode;
  // m_mode in the encodings asked for since it last changed, and the
  // revision of m_mode they were made from.
  std::map<CTextEncoding, CModeForEncoding> m_modeFor;
  std::uint64_t m_nModeForRevision = 0;
  bool m_bHtmlCut = false;
  bool m_bCppCut = false;
  int m_nFrequency = 2;
  // The profile's mode file, while the built-in mode stands in for it.
  std::string m_strModeStandingIn;
  // The status bar's notes: which rules the mode shown leaves out, and why
  // the profile will not be written.
  std::string m_strLeftOutNote;
  std::string m_strProfileNote;
  // What reading the file found odd: a zero byte the view ends before, an
  // encoding that could not be told.
  std::string m_strReadNote;
  // What Save As writes for a UTF-16 document: its text written back.
  std::string m_strFileBytes;
  // Why the mode file, written anew, could not be read again.
  std::string m_strModeFileNote;

  CRollHistory m_rolls;
  std::string m_strRollsPath;  // the file the rolls are of
  // The file of m_mode, absolute; or CMode::kBuiltInPath.
  std::string m_strModeFile;
  // The seed the next pass takes, instead of the time.
  std::optional<std::uint32_t> m_nextSeed;
  // How the text in the view was read: from a file with a length (not a
  // pipe), and cut at a zero byte.
  bool m_bChangesWanted = false;
  bool m_bReadFromFile = false;
  bool m_bReadCutAtZero = false;
  CFileSignature m_readSignature;
  // The revision of m_mode when it was loaded only up to a bad line.
  std::optional<std::uint64_t> m_nPartialModeRevision;

  CSettingsStore& m_profile;
  CMessageSink& m_messages;
  CTextView* m_pView = nullptr;
  CDocumentWindow* m_pWindow = nullptr;
  std::string m_strPathName;
  std::string m_strTitle;
  bool m_bModified = false;
  CTextEncoding m_encoding = CTextEncoding::kCp932;
  std::optional<CTextEncoding> m_encodingChoice;
  // While a CKeepingTheView lives: the text the view showed before, once it
  // has been replaced.
  std::optional<std::string> m_shownBefore;
  bool m_bShownBeforeTaken = false;
};

#endif  // QUIPSTER_DOCUMENT_QUIPSTER_DOC_H_
