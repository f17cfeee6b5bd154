/*
 * Carries out New, Open and Save As on one reused document. A path is made absolute, the document
 * reads or writes it, and only success sets the path name and adds to the recent list. The view's
 * initial update comes after that; Save As has none, as the text shown stays.
 */
#include "document/single_doc_manager.h"

#include <filesystem>

CSingleDocManager::CSingleDocManager(CQuipsterDoc& document, CTextView& view, CDocumentWindow& window,
                                     CRecentFileList& recentFiles)
    : m_document(document), m_view(view), m_window(window), m_recentFiles(recentFiles) {
  m_document.Attach(view, window);
}

std::string CSingleDocManager::MakeAbsolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ignored;
  // With an error code passed, a failure gives an empty path, and the input is then used as it
  // came. Normalising is purely textual: under /home/u, "docs/../a.txt" becomes "/home/u/a.txt".
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.lexically_normal().string();
}

bool CSingleDocManager::StartUp(const std::optional<std::string>& path) {
  if (path) {
    const std::string absolute = MakeAbsolute(*path);
    // Unlike in Open, a failure here resets nothing and skips the view's update.
    if (const CStatus opened = m_document.OnOpenDocument(absolute); !opened.ok()) {
      m_document.Report(opened);
      return false;
    }
    m_document.SetPathName(absolute);
    m_recentFiles.Add(absolute);
  } else {
    m_document.SetTitle(kUntitledTitle);
    m_document.OnNewDocument();
  }
  m_view.OnInitialUpdate();
  return true;
}

// Leaves the view alone; both callers follow with OnInitialUpdate.
void CSingleDocManager::ResetAsNew() {
  m_document.SetTitle(kUntitledTitle);
  m_document.OnNewDocument();
}

void CSingleDocManager::FileNew() {
  ResetAsNew();
  m_view.OnInitialUpdate();
}

bool CSingleDocManager::FileOpen(const std::string& path) { return Open(path).ok(); }

CStatus CSingleDocManager::Open(const std::string& path) {
  const std::string absolute = MakeAbsolute(path);
  // While the path name is empty, a path of "" would otherwise match it, since MakeAbsolute gives
  // that back empty.
  if (!m_document.GetPathName().empty() && absolute == m_document.GetPathName()) {
    m_window.Activate();
    return {};
  }
  CStatus opened = m_document.OnOpenDocument(absolute);
  if (!opened.ok()) {
    m_document.Report(opened);
    // A file that could not be opened changed nothing; one that was opened
    // but could not be read whole leaves the document reset as for New.
    if (CQuipsterDoc::FailedWhileReading(opened)) {
      ResetAsNew();
      m_view.OnInitialUpdate();
    }
    return opened;
  }
  m_document.SetPathName(absolute);
  m_recentFiles.Add(absolute);
  m_view.OnInitialUpdate();
  return {};
}

bool CSingleDocManager::OpenRecentFile(int index) {
  const std::vector<std::string>& entries = m_recentFiles.Entries();
  if (index < 0 || index >= static_cast<int>(entries.size())) return false;
  // A copy, because a successful Open may reorder the list that `entries` refers to. A failed one
  // adds nothing, so `index` still fits for the Remove below.
  const std::string path = entries[static_cast<std::size_t>(index)];
  const CStatus opened = Open(path);
  if (opened.ok()) return true;
  // A wait the user gave up says nothing against the file.
  if (opened.kind() != CStatus::Kind::kCancelled) m_recentFiles.Remove(index);
  return false;
}

bool CSingleDocManager::FileSaveAs(const std::string& path) {
  const std::string absolute = MakeAbsolute(path);
  if (const CStatus saved = m_document.OnSaveDocument(absolute); !saved.ok()) {
    m_document.Report(saved);
    return false;
  }
  m_document.SetPathName(absolute);
  m_recentFiles.Add(absolute);
  return true;
}
