#ifndef QUIPSTER_DOCUMENT_SINGLE_DOC_MANAGER_H_
#define QUIPSTER_DOCUMENT_SINGLE_DOC_MANAGER_H_

#include <optional>
#include <string>

#include "document/document_window.h"
#include "document/quipster_doc.h"
#include "document/recent_file_list.h"

// The title of a document without a file.
inline constexpr const char* kUntitledTitle = "無題";

// Runs the sequences of a single-document program around its one document,
// view and main window: start-up, New, Open (also from the recent-file list)
// and Save As. The document is reused for all of them.
class CSingleDocManager {
 public:
  CSingleDocManager(CQuipsterDoc& document, CTextView& view, CDocumentWindow& window,
                    CRecentFileList& recentFiles);

  // Start-up: a new document, or the file at `path` read into the view as
  // it stands; then the view's first display, which transforms that text:
  // the file is read once. False, the failure reported, when the file could
  // not be read: start-up fails.
  bool StartUp(const std::optional<std::string>& path);

  // New: the title becomes "無題" and the document starts anew; the text
  // stays.
  void FileNew();

  // Opens the file at `path`, made absolute. When it is the file already
  // open, only brings the window to the front. A failure is reported: when
  // the file cannot be opened (or memory runs out), nothing changes; when it
  // was opened but could not be read whole, the document starts anew as
  // after New. True when the file is open afterwards.
  bool FileOpen(const std::string& path);

  // Opens entry `index` of the recent-file list as FileOpen does, removing
  // the entry when that fails (not when the user gave up waiting for it).
  bool OpenRecentFile(int index);

  // Writes the view's text to `path`; on success the document takes that
  // path and title and the file enters the recent-file list, and a failure
  // is reported.
  bool FileSaveAs(const std::string& path);

  // The path as the platform compares file names: absolute, with "." and
  // ".." resolved; case matters.
  static std::string MakeAbsolute(const std::string& path);

 private:
  // The document and view after a New or an Open.
  void ResetAsNew();
  // FileOpen, with how the open went.
  CStatus Open(const std::string& path);

  CQuipsterDoc& m_document;
  CTextView& m_view;
  CDocumentWindow& m_window;
  CRecentFileList& m_recentFiles;
};

#endif  // QUIPSTER_DOCUMENT_SINGLE_DOC_MANAGER_H_
