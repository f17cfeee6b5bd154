#ifndef QUIPSTER_SHELL_QUIPSTER_APP_H_
#define QUIPSTER_SHELL_QUIPSTER_APP_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/recent_file_list.h"
#include "shell/command_line.h"
#include "shell/message_boxes.h"

class CMainFrame;
class CModeFileWatcher;
class CPrintCommands;
class CQtSettingsStore;
class CQuipsterDoc;
class CSingleDocManager;
class CWindowSlot;

// The application: its start-up, in the order of InitInstance, and its end.
// It owns the profile, the recent-file list, the one document, the main
// frame with its view, and the sequences that tie them together; and it
// answers New, Open, Save As (through the sequences) and the about box.
class CQuipsterApp {
 public:
  // Messages go to message boxes, or to `messages` when given (tests).
  explicit CQuipsterApp(CMessageSink* messages = nullptr);
  ~CQuipsterApp();

  // Carries out the command line. A relative file is named from the folder
  // the program was started in, not from the profile's "CurrentDirectory".
  // True when a main window is shown and the event loop should run; false
  // when the program ends here (unregistering, "dde", a file that could not
  // be opened, or Quit meanwhile).
  bool InitInstance(const std::vector<std::string>& parameters);
  // Ends the run as Exit does, asked from outside (a signal): what waits for
  // the user (a dialog, a pipe's text) is given up, a pass ends first, then
  // the main window closes. During start-up, start-up ends instead.
  void Quit();
  // The end of the run: the document writes back the settings the run
  // changed, the recent-file list is merged into the profile's (not after
  // unregistering), as another viewer may have written them meanwhile; the
  // main window's place and size, once it was shown, go back whatever
  // another wrote (the window closed last sets them), and InitInstance
  // puts the next first window there.
  void ExitInstance();
  // Why InitInstance ended the program: 0 when it was asked to, 1 when
  // start-up failed.
  int StartUpStatus() const { return m_nStartUpStatus; }

  void OnAppAbout();
  void OnFileOpen();
  void OnFileSaveAs();
  // The command line of the roll shown, to the clipboard (as the platform
  // decodes file names), and what went there in the status bar; or there,
  // why there is none: the file or the mode file changed since the roll.
  void OnEditCopyRollCommand();

  CMainFrame* MainFrame() const { return m_frame.get(); }
  CQuipsterDoc* Document() const { return m_document.get(); }
  CSingleDocManager* Manager() const { return m_manager.get(); }
  CPrintCommands* Print() const { return m_print.get(); }
  const CRecentFileList& RecentFiles() const { return m_recentFiles; }
  CModeFileWatcher* ModeFileWatcher() const { return m_modeWatcher.get(); }

 private:
  // The Open or Save As dialog, with its title; the chosen path.
  std::optional<std::string> AskFileName(const char* title, bool save);
  void CreateDocumentAndFrame();
  void PlaceMainWindow();
  void ConnectCommands();
  void DestroyDocumentAndFrame();
  // The mode file in use written anew: the document reads it again, once
  // nothing else goes on (no pass, no dialog, which may be using the mode).
  void ModeFileChanged();

  std::unique_ptr<CQtSettingsStore> m_profile;
  CRecentFileList m_recentFiles;
  CMessageBoxes m_messageBoxes;
  CMessageSink& m_messages;
  std::unique_ptr<CQuipsterDoc> m_document;
  std::unique_ptr<CMainFrame> m_frame;
  std::unique_ptr<CSingleDocManager> m_manager;
  std::unique_ptr<CPrintCommands> m_print;
  // Watches the file of the document's mode, as long as the document lives.
  std::unique_ptr<CModeFileWatcher> m_modeWatcher;
  int m_nPreviewPages = 0;
  int m_nPreviewPagesAtStart = 0;  // as the profile held it
  // The check item 書き換えた箇所, kept in the profile; as it was read.
  bool m_bShowChangesAtStart = false;
  bool m_bShowChanges = false;
  std::unique_ptr<CWindowSlot> m_windowSlot;  // the main window's place among the viewer's windows
  std::string m_strLastFolder;  // where the last file dialog of the run chose a file
  bool m_bWriteRecentFiles = true;
  bool m_bFrameShown = false;  // the main window was shown, so its place goes back
  bool m_bQuitting = false;
  int m_nStartUpStatus = 0;
};

#endif  // QUIPSTER_SHELL_QUIPSTER_APP_H_
