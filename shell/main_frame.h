#ifndef QUIPSTER_SHELL_MAIN_FRAME_H_
#define QUIPSTER_SHELL_MAIN_FRAME_H_

#include <QMainWindow>
#include <functional>
#include <map>
#include <vector>

#include "document/document_window.h"
#include "engine/text_encoding.h"
#include "shell/commands.h"

class CFindBar;
class CPipeWaiting;
class CProgressDlg;
class CQuipsterView;
class CRecentFileList;
class QAction;
class QLabel;
class QMenu;
class QToolBar;

// The program's one top-level window: the main menu with its accelerators,
// a tool bar that docks at any edge or floats, a status bar with a message
// pane and the four lock indicators, and the text view as its client area.
// Every command of the table (shell/commands.h) is one QAction, made here;
// the menus, the tool bar and the view's context menu show those actions.
// The frame answers exit, the bars, Copy, Select All and the zoom itself,
// and passes the other commands on by its signals, one for each. The items
// of a submenu are one choice, one of them checked; F10 opens the menu bar.
// The status bar also shows the encoding of the view's text, once there is
// one, and the zoom for a moment after each change. Below the view, the
// find bar shows while the user searches (Find opens it, its close button
// and Esc close it, Find Next and Find Previous open it while there is
// nothing to find yet); while it shows, the matches on screen are marked,
// and the status bar tells when a search went round an end of the text or
// found nothing. Go To Line asks for a line by CGoToLineDlg. The caption is
// the document's title, " - ", "Quipster". Bars are not saved (the
// application keeps the window's place). Files dropped on the window open
// as Open opens them, the first of several.
class CMainFrame final : public QMainWindow, public CDocumentWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  CQuipsterView& View() const { return *m_view; }
  QAction* Action(ui::Command command) const;
  // Whether something answers `command`, a command of the table: the frame
  // itself, or a receiver of the signal it passes the command on by.
  bool IsAnswered(ui::Command command) const;
  QToolBar* ToolBar() const { return m_wndToolBar; }
  CFindBar& FindBar() const { return *m_findBar; }
  // The status bar's panes, left to right: the message, the encoding and
  // the four lock indicators.
  std::vector<QLabel*> StatusPanes() const;

  // The commands the frame answers itself. A bar is shown while its item is
  // checked.
  void OnAppExit();
  void OnEditCopy();
  void OnEditSelectAll();
  void OnEditFind();
  void OnEditFindNext();
  void OnEditFindPrevious();
  void OnEditGoToLine();
  void OnViewToolBar();
  void OnViewStatusBar();
  // Zoom the view; the zoom shows in the status bar for kZoomNoteMs.
  void OnViewZoomIn();
  void OnViewZoomOut();
  void OnViewZoomReset();
  static constexpr int kZoomNoteMs = 2000;
  // The changes of the roll shown: marked while the check item is on; F8
  // and Shift+F8 go from one to the next, round the ends, as the status
  // bar then says.
  void OnViewChanges();
  void OnViewNextChange();
  void OnViewPreviousChange();

  // The recent files shown in the File menu, and what choosing one does.
  void SetRecentFiles(const CRecentFileList* list, std::function<void(int)> open);
  // Rebuilds the recent-file entries of the File menu.
  void UpdateRecentFileMenu();

  // What dropping files on the window does with the first of them.
  void SetFileDropHandler(std::function<void(const std::string&)> open) { m_openDropped = std::move(open); }
  // While a text is transformed (whether its progress shows yet or not) or
  // a pipe's text is awaited, nothing is dropped, and closing waits for the
  // end.
  bool IsBusy() const;
  // Gives up the wait for a pipe's text, if one goes on.
  void CancelWaiting();
  // The wait for a pipe's text going on now, if one does.
  CPipeWaiting* Waiting() const { return m_pWaiting; }

  std::unique_ptr<CProgressSink> ShowProgress() override;
  std::unique_ptr<CPipeWait> ShowWaiting(const std::string& path) override;
  void Pause(int milliseconds) override;
  void ShowTitle(const std::string& title) override;
  // In the message pane, clipped to its width; whole in its tooltip.
  void ShowStatusNote(const std::string& note) override;
  // In the roll pane, left of the encoding; the commands of the rolls are
  // enabled as far as there are rolls to go to and a command line to copy.
  void ShowRoll(const std::optional<CRollShown>& roll) override;
  // The roll shown: "3/5　種 12345"; empty while there is none. And how
  // many changes it made: "書き換え 12 か所"; empty when they were not listed.
  QLabel* RollPane() const { return m_rollPane; }
  QLabel* ChangesPane() const { return m_changesPane; }
  void Activate() override;

 signals:
  // The commands that others answer, each emitted when it is chosen.
  void FileNewRequested();
  void FileOpenRequested();
  void FileReloadRequested();
  void FileSaveAsRequested();
  void FilePrintRequested();
  void FilePrintPreviewRequested();
  void FilePrintSetupRequested();
  void EncodingAutoRequested();
  void EncodingCp932Requested();
  void EncodingUtf8Requested();
  void EncodingEucJpRequested();
  void EncodingUtf16LeRequested();
  void EncodingUtf16BeRequested();
  void FontRequested();
  void SettingsRequested();
  void RollPreviousRequested();
  void RollNextRequested();
  void CopyRollCommandRequested();
  void AboutRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The progress of the pass running now, if one is, shown yet or not.
  CProgressDlg* PassProgress() const;
  // Opens a dropped file after `milliseconds`, once no pass runs.
  void OpenDroppedLater(const std::string& file, int milliseconds);
  void CreateActions();
  QAction* CreateAction(const CCommandInfo& info);
  void CreateMenus();
  void AddChoiceSubmenu(QMenu* parent, const CMenuEntry& submenu);
  void CreateContextMenu();
  void CreateFindBar();
  // Searches for what the find bar holds, or opens the bar if it holds
  // nothing.
  void FindFromBar(bool backward);
  void ShowFindOutcome(bool found, bool wrapped);
  void ShowEncoding(CTextEncoding encoding);
  void ShowZoom(int percent);
  void GoToChange(bool backward);
  void CreateToolBar();
  void CreateStatusBar();
  void UpdateIndicators();

  CQuipsterView* m_view;
  CFindBar* m_findBar = nullptr;
  // The search going on, or the last one.
  QString m_strSearched;
  bool m_bSearchedBackward = false;
  QToolBar* m_wndToolBar = nullptr;
  QLabel* m_message = nullptr;
  QLabel* m_encodingPane = nullptr;
  QLabel* m_rollPane = nullptr;
  QLabel* m_changesPane = nullptr;
  std::vector<QLabel*> m_indicators;
  std::map<ui::Command, QAction*> m_actions;

  QMenu* m_fileMenu = nullptr;
  QAction* m_recentPlaceholder = nullptr;
  std::vector<QAction*> m_recentActions;
  const CRecentFileList* m_recentFiles = nullptr;
  std::function<void(int)> m_openRecent;
  std::function<void(const std::string&)> m_openDropped;
  CPipeWaiting* m_pWaiting = nullptr;
  bool m_bCloseAfterWaiting = false;  // closing was asked for during the wait
};

#endif  // QUIPSTER_SHELL_MAIN_FRAME_H_
