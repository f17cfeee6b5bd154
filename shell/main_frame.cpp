/*
 * Builds the main window around the text view and routes commands between its menus, bars and the
 * view. The constructor makes one action per command of the table; the menus, tool bar and context
 * menu then look those actions up, so the actions have to come first. A chosen action runs a frame
 * method or re-emits a frame signal for others to answer. The view reports back by signals, which
 * enable actions and fill the status bar. A running pass or an awaited pipe makes the frame busy,
 * and drops and closing are then refused or put off.
 */
#include "shell/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QMetaMethod>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

#include "document/qt/progress_dlg.h"
#include "document/recent_file_list.h"
#include "resources/ui_texts.h"
#include "shell/dropped_files.h"
#include "shell/find_bar.h"
#include "shell/goto_line_dlg.h"
#include "shell/keyboard_locks.h"
#include "shell/pipe_wait_dlg.h"
#include "shell/quipster_view.h"

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The name is passed with its length, so it need not end in a null character.
QString Name(const CEncodingInfo& info) {
  return QString::fromUtf8(info.displayName.data(), static_cast<qsizetype>(info.displayName.size()));
}

// A changed lock shows after at most about a quarter of a second, as long as the event loop runs.
constexpr int kIndicatorPollMs = 250;

}  // namespace

// The view is made in the initializer list because the steps below use it: the find bar's layout
// takes it in, and the actions and the status bar connect to its signals. CreateActions has to run
// before the menus, the tool bar and the context menu, which fetch their actions from m_actions.
CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), m_view(new CQuipsterView(this)) {
  CreateFindBar();
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  CreateContextMenu();
  setWindowIcon(QApplication::windowIcon());
  setAcceptDrops(true);
  resize(800, 600);
}

// Nothing is deleted by hand: the widgets and actions made here have Qt parents that lead up to
// the frame and go with it.
CMainFrame::~CMainFrame() = default;

// Gives null for a command that is not in the table. The callers in this class use the result
// unchecked, so a command they name has to stay in the table.
QAction* CMainFrame::Action(ui::Command command) const {
  const auto found = m_actions.find(command);
  return found == m_actions.end() ? nullptr : found->second;
}

bool CMainFrame::IsAnswered(ui::Command command) const {
  // A handler that is no signal is the frame's own.
  const QMetaMethod signal = QMetaMethod::fromSignal(CommandInfo(command).handler);
  return !signal.isValid() || isSignalConnected(signal);
}

// The handler may be a method or a signal of the frame; connecting to a signal simply emits it
// onward. The new action is not in m_actions until the caller puts it there.
QAction* CMainFrame::CreateAction(const CCommandInfo& info) {
  auto* action = new QAction(IconOf(info), QString::fromUtf8(info.caption), this);
  action->setShortcuts(info.keys);
  action->setShortcutContext(Qt::WindowShortcut);
  action->setStatusTip(StatusTipOf(info));
  action->setToolTip(ToolTipOf(info));
  connect(action, &QAction::triggered, this, info.handler);
  return action;
}

void CMainFrame::CreateActions() {
  for (const CCommandInfo& info : Commands()) m_actions[info.command] = CreateAction(info);

  // F10 opens the menu bar at its first menu, as on the desktops here.
  auto* openMenuBar = new QAction(this);
  openMenuBar->setShortcut(QKeySequence(Qt::Key_F10));
  openMenuBar->setShortcutContext(Qt::WindowShortcut);
  connect(openMenuBar, &QAction::triggered, this, [this] {
    // value(0) gives null for an empty menu bar, where indexing would be out of range.
    if (QAction* first = menuBar()->actions().value(0)) menuBar()->setActiveAction(first);
  });
  // No menu or bar holds this action, so it has to be added to the frame itself for its shortcut
  // to work.
  addAction(openMenuBar);

  // On macOS, Qt moves items to the application menu by guessing from their captions; NoRole keeps
  // these two where the layout puts them.
  Action(ui::ID_APP_EXIT)->setMenuRole(QAction::NoRole);
  Action(ui::ID_APP_ABOUT)->setMenuRole(QAction::NoRole);

  // The bars' items carry a check mark while their bar is shown.
  for (const ui::Command command : {ui::ID_VIEW_TOOLBAR, ui::ID_VIEW_STATUS_BAR}) {
    Action(command)->setCheckable(true);
    Action(command)->setChecked(true);
  }

  QAction* copy = Action(ui::ID_EDIT_COPY);
  QAction* selectAll = Action(ui::ID_EDIT_SELECT_ALL);
  // The view's signals tell only of later changes, so the state at the start is asked for once
  // here.
  copy->setEnabled(m_view->CanCopy());
  selectAll->setEnabled(m_view->CanSelectAll());
  connect(m_view, &CQuipsterView::CopyAvailable, copy, &QAction::setEnabled);
  connect(m_view, &CQuipsterView::SelectAllAvailable, selectAll, &QAction::setEnabled);
  // There are lines to go to while there is text, as there is to select.
  QAction* goToLine = Action(ui::ID_EDIT_GOTO_LINE);
  goToLine->setEnabled(m_view->CanSelectAll());
  connect(m_view, &CQuipsterView::SelectAllAvailable, goToLine, &QAction::setEnabled);
  // Until a file is transformed there is no roll, and no change.
  for (const ui::Command command : {ui::ID_VIEW_ROLL_PREVIOUS, ui::ID_VIEW_ROLL_NEXT, ui::ID_EDIT_COPY_COMMAND,
                                    ui::ID_VIEW_NEXT_CHANGE, ui::ID_VIEW_PREVIOUS_CHANGE}) {
    // ShowRoll enables these again, each by what the roll at hand allows.
    Action(command)->setEnabled(false);
  }
  Action(ui::ID_VIEW_CHANGES)->setCheckable(true);
}

void CMainFrame::OnAppExit() { close(); }

void CMainFrame::OnEditCopy() { m_view->Copy(); }

void CMainFrame::OnEditSelectAll() { m_view->SelectAll(); }

void CMainFrame::OnEditFind() {
  // A selection within a line is what the user most likely looks for.
  const QString selected = m_view->SelectedText();
  constexpr qsizetype kLongestProposed = 256;
  // A selection of 256 UTF-16 units on one line is proposed, one of 257 is not. With nothing
  // selected the test passes as well, and the bar opens with an empty proposal.
  const bool proposed = selected.size() <= kLongestProposed && !selected.contains(u'\n') && !selected.contains(u'\r');
  m_findBar->Open(proposed ? selected : QString());
}

void CMainFrame::OnEditFindNext() { FindFromBar(false); }

void CMainFrame::OnEditFindPrevious() { FindFromBar(true); }

void CMainFrame::OnEditGoToLine() {
  CGoToLineDlg dialog(m_view->LineCount(), m_view->CaretLine(), this);
  if (dialog.exec() == QDialog::Accepted) m_view->GoToLine(dialog.Line());
}

void CMainFrame::CreateFindBar() {
  m_findBar = new CFindBar(this);
  auto* const client = new QWidget(this);
  auto* const layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The stretch of 1 gives the view the spare height, and the find bar keeps to its own. Adding
  // both to the layout also makes them children of the client widget.
  layout->addWidget(m_view, 1);
  layout->addWidget(m_findBar);
  setCentralWidget(client);
  connect(m_findBar, &CFindBar::FindRequested, this, &CMainFrame::FindFromBar);
  connect(m_findBar, &CFindBar::Closed, this, [this] {
    m_view->ClearMatchMarks();
    statusBar()->clearMessage();  // the search's note
    m_view->setFocus(Qt::OtherFocusReason);
  });
  connect(m_view, &CQuipsterView::FindDone, this, &CMainFrame::ShowFindOutcome);
}

void CMainFrame::FindFromBar(bool backward) {
  const QString pattern = m_findBar->Pattern();
  // Without a pattern there is nothing to search for, so Find Next acts as Find and the search
  // waits for the user's input.
  if (pattern.isEmpty()) {
    OnEditFind();
    return;
  }
  // Closing the bar is what clears the marks, so none are made while it is hidden; F3-style
  // searches then only move through the text.
  if (m_findBar->isVisible()) m_view->MarkMatches(pattern, m_findBar->MatchCase());
  // Both are stored before the search starts, because ShowFindOutcome reads them and FindDone may
  // be emitted while Find still runs.
  m_strSearched = pattern;
  m_bSearchedBackward = backward;
  m_view->Find(pattern, m_findBar->MatchCase(), backward);
}

void CMainFrame::ShowFindOutcome(bool found, bool wrapped) {
  QStatusBar* const bar = statusBar();
  if (!found) {
    bar->showMessage(QString::fromStdString(ui::NotFoundNote(m_strSearched.toStdString())));
  } else if (wrapped) {
    // A backward search passes the start of the text and goes on from its end, hence the note
    // about the end.
    bar->showMessage(Text(m_bSearchedBackward ? ui::kFindWrappedToEndNote : ui::kFindWrappedToStartNote));
  } else {
    bar->clearMessage();
  }
}

// Qt flips a checkable action before it emits triggered, so isChecked already gives the new state
// here and in the other handlers of check items.
void CMainFrame::OnViewToolBar() { m_wndToolBar->setVisible(Action(ui::ID_VIEW_TOOLBAR)->isChecked()); }

void CMainFrame::OnViewStatusBar() { statusBar()->setVisible(Action(ui::ID_VIEW_STATUS_BAR)->isChecked()); }

void CMainFrame::OnViewZoomIn() { m_view->ZoomIn(); }

void CMainFrame::OnViewZoomOut() { m_view->ZoomOut(); }

void CMainFrame::OnViewZoomReset() { m_view->ResetZoom(); }

void CMainFrame::OnViewChanges() { m_view->SetShowChanges(Action(ui::ID_VIEW_CHANGES)->isChecked()); }

void CMainFrame::OnViewNextChange() { GoToChange(false); }

void CMainFrame::OnViewPreviousChange() { GoToChange(true); }

void CMainFrame::GoToChange(bool backward) {
  // The view moves the caret and reports how; a plain move clears the note that an earlier wrap
  // left behind.
  switch (m_view->GoToChange(backward)) {
    case CQuipsterView::ChangeStep::kNone: statusBar()->showMessage(Text(ui::kNoChangesNote)); break;
    case CQuipsterView::ChangeStep::kWrapped:
      statusBar()->showMessage(Text(backward ? ui::kChangesWrappedToEndNote : ui::kChangesWrappedToStartNote));
      break;
    case CQuipsterView::ChangeStep::kMoved: statusBar()->clearMessage(); break;
  }
}

// The note goes by itself after kZoomNoteMs, and the panes it covered come back.
void CMainFrame::ShowZoom(int percent) { statusBar()->showMessage(Text(ui::kZoomNote).arg(percent), kZoomNoteMs); }

void CMainFrame::CreateMenus() {
  for (const CMenuLayout& layout : MenuBarLayout()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(layout.caption));
    for (const CMenuEntry& entry : layout.entries) {
      switch (entry.command) {
        case ui::kSeparator: menu->addSeparator(); break;
        case ui::kSubmenu: AddChoiceSubmenu(menu, entry); break;
        // This entry also tells which menu is the File menu. The placeholder stays in it for good,
        // as the place before which the recent files are inserted.
        case ui::kRecentFiles:
          m_fileMenu = menu;
          m_recentPlaceholder = menu->addAction(Text(ui::kRecentFilesPlaceholder));
          m_recentPlaceholder->setEnabled(false);
          break;
        default: menu->addAction(Action(entry.command)); break;
      }
    }
  }
  // Needs a kRecentFiles entry in the layout, since m_fileMenu is null until one is met.
  connect(m_fileMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);
}

void CMainFrame::AddChoiceSubmenu(QMenu* parent, const CMenuEntry& submenu) {
  // Its items are one choice: exactly one is checked, at first the first.
  QMenu* menu = parent->addMenu(QString::fromUtf8(submenu.caption));
  auto* choice = new QActionGroup(menu);
  choice->setExclusive(true);
  for (const ui::Command command : submenu.choices) {
    QAction* action = Action(command);
    action->setCheckable(true);
    choice->addAction(action);
    menu->addAction(action);
  }
  // Needs at least one choice in the submenu. setChecked does not emit triggered, so the first
  // choice's handler does not run at start.
  choice->actions().constFirst()->setChecked(true);
}

void CMainFrame::CreateContextMenu() {
  QList<QAction*> actions;
  for (const ui::Command command : ContextMenuLayout()) actions.append(Action(command));
  m_view->SetContextMenuActions(actions);
}

// The list is kept by pointer, not copied: it has to outlive its use here. Passing null leaves
// just the placeholder.
void CMainFrame::SetRecentFiles(const CRecentFileList* list, std::function<void(int)> open) {
  m_recentFiles = list;
  m_openRecent = std::move(open);
  UpdateRecentFileMenu();
}

void CMainFrame::UpdateRecentFileMenu() {
  for (QAction* action : m_recentActions) {
    m_fileMenu->removeAction(action);
    // Deleted later rather than now, in case the rebuild runs while one of these actions is still
    // emitting triggered.
    action->deleteLater();
  }
  m_recentActions.clear();
  const int count = m_recentFiles != nullptr ? static_cast<int>(m_recentFiles->Entries().size()) : 0;
  // Hidden rather than removed, because insertAction below needs it as its anchor.
  m_recentPlaceholder->setVisible(count == 0);
  for (int index = 0; index < count; ++index) {
    const std::string caption = m_recentFiles->MenuCaption(index);
    auto* action = new QAction(QFile::decodeName(QByteArray::fromStdString(caption)), m_fileMenu);
    action->setStatusTip(Text(ui::kRecentFilePrompt));
    // The action remembers a position, from 0, not a file. The rebuild each time the menu is about
    // to show keeps positions and list in step.
    connect(action, &QAction::triggered, this, [this, index] {
      if (m_openRecent) m_openRecent(index);
    });
    // Each goes in just before the same anchor, so entries 0, 1, 2 end up in that order.
    m_fileMenu->insertAction(m_recentPlaceholder, action);
    m_recentActions.push_back(action);
  }
}

void CMainFrame::CreateToolBar() {
  m_wndToolBar = new QToolBar(this);
  m_wndToolBar->setObjectName(QStringLiteral("mainToolBar"));
  m_wndToolBar->setWindowTitle(QStringLiteral("ﾂｰﾙ ﾊﾞｰ"));
  m_wndToolBar->setIconSize(QSize(16, 15));
  m_wndToolBar->setMovable(true);
  m_wndToolBar->setFloatable(true);
  m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
  for (const ui::Command command : ToolBarLayout()) {
    if (command == ui::kSeparator) {
      m_wndToolBar->addSeparator();
    } else {
      m_wndToolBar->addAction(Action(command));
    }
  }
  addToolBar(Qt::TopToolBarArea, m_wndToolBar);

  QAction* show = Action(ui::ID_VIEW_TOOLBAR);
  connect(m_wndToolBar, &QToolBar::visibilityChanged, show, [this, show](bool) {
    // A bar that floats off screen is still "shown"; hidden means hidden.
    show->setChecked(!m_wndToolBar->isHidden());
  });
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("statusBar"));
  m_message = new QLabel(Text(ui::kIdlePrompt), bar);
  // A long note is cut at the pane's edge rather than widening the window.
  m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_message->setMinimumWidth(1);
  // Widgets added this way are hidden while showMessage shows its text and return afterwards;
  // permanent ones stay in view. Notes in this label therefore outlast passing prompts.
  bar->addWidget(m_message, 1);
  const QFontMetrics metrics(bar->font());

  // The roll shown, as wide as the widest there can be, and its changes.
  // Both give way to a menu's or a button's prompt, which takes their room
  // as well as the message pane's: they tell of the text, which a prompt
  // covers only while the mouse is on a menu.
  m_rollPane = new QLabel(bar);
  m_rollPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_rollPane->setAlignment(Qt::AlignCenter);
  // 4294967295 is the largest 32-bit unsigned number. The two average characters added leave about
  // one on either side of the centred text.
  m_rollPane->setFixedWidth(metrics.horizontalAdvance(QString::fromStdString(ui::RollPaneText(4294967295u, 20, 20))) +
                            2 * metrics.averageCharWidth());
  bar->addWidget(m_rollPane);
  m_changesPane = new QLabel(bar);
  m_changesPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_changesPane->setAlignment(Qt::AlignCenter);
  m_changesPane->setFixedWidth(metrics.horizontalAdvance(QString::fromStdString(ui::ChangeCountText(9999999))) +
                               2 * metrics.averageCharWidth());
  bar->addWidget(m_changesPane);

  // The encoding of the text shown, left of the lock indicators, as wide as
  // the widest name.
  m_encodingPane = new QLabel(bar);
  m_encodingPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_encodingPane->setAlignment(Qt::AlignCenter);
  int widest = 0;
  for (const CEncodingInfo& info : AllEncodings()) widest = std::max(widest, metrics.horizontalAdvance(Name(info)));
  m_encodingPane->setFixedWidth(widest + 2 * metrics.averageCharWidth());
  bar->addPermanentWidget(m_encodingPane);
  // Empty until a text is shown: nothing is open, so nothing is encoded.
  connect(m_view, &CQuipsterView::EncodingShown, this, &CMainFrame::ShowEncoding);
  connect(m_view, &CQuipsterView::Zoomed, this, &CMainFrame::ShowZoom);

  // This order has to match the array in UpdateIndicators, which pairs panes and locks by
  // position.
  for (const char* text : {ui::kIndicatorKana, ui::kIndicatorCaps, ui::kIndicatorNum, ui::kIndicatorScroll}) {
    auto* pane = new QLabel(bar);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    pane->setFixedWidth(metrics.horizontalAdvance(Text(text)) + 2 * metrics.averageCharWidth());
    // An unlit pane is blank, so its caption is kept in a property to be put back when the lock is
    // on.
    pane->setProperty("indicatorText", Text(text));
    bar->addPermanentWidget(pane);
    m_indicators.push_back(pane);
  }

  auto* indicatorTimer = new QTimer(this);
  connect(indicatorTimer, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
  indicatorTimer->start(kIndicatorPollMs);
  // Fills the panes now instead of at the first tick.
  UpdateIndicators();
}

void CMainFrame::ShowEncoding(CTextEncoding encoding) { m_encodingPane->setText(Name(EncodingInfo(encoding))); }

// The roll and changes panes are left out; RollPane and ChangesPane give those.
std::vector<QLabel*> CMainFrame::StatusPanes() const {
  std::vector<QLabel*> panes{m_message, m_encodingPane};
  panes.insert(panes.end(), m_indicators.begin(), m_indicators.end());
  return panes;
}

void CMainFrame::UpdateIndicators() {
  const std::optional<CKeyboardLocks> locks = CKeyboardLocks::Read();
  // Without a reading all four are false and the panes go blank. A fifth indicator would need a
  // fifth entry here, as the loop runs over the panes.
  const bool lit[] = {locks && locks->kana, locks && locks->caps, locks && locks->num, locks && locks->scroll};
  for (std::size_t i = 0; i < m_indicators.size(); ++i) {
    m_indicators[i]->setText(lit[i] ? m_indicators[i]->property("indicatorText").toString() : QString());
  }
}

// The empty name matches any. The progress dialog is found as a direct child of the frame, so no
// pointer has to be kept or cleared: the pass counts as over once the dialog is destroyed.
CProgressDlg* CMainFrame::PassProgress() const {
  return findChild<CProgressDlg*>(QString(), Qt::FindDirectChildrenOnly);
}

bool CMainFrame::IsBusy() const { return PassProgress() != nullptr || m_pWaiting != nullptr; }

void CMainFrame::CancelWaiting() {
  if (m_pWaiting != nullptr) m_pWaiting->Cancel();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (m_pWaiting != nullptr) {
    // The reading that waits goes on to its end (or its ｷｬﾝｾﾙ) first.
    event->ignore();
    // The callback given in ShowWaiting reads this and closes the window then.
    m_bCloseAfterWaiting = true;
    return;
  }
  if (CProgressDlg* progress = PassProgress()) {
    // The window system asked while a text is being transformed: it waits,
    // as the user's input does, until the pass is over.
    event->ignore();
    // destroyed is emitted while the dialog is still being taken apart. Queued, close runs after
    // that, when PassProgress no longer finds it; unique, repeated requests to close during one
    // pass make a single connection.
    connect(progress, &QObject::destroyed, this, &QWidget::close,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    return;
  }
  QMainWindow::closeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (!IsBusy() && m_openDropped && !DroppedFiles(*event->mimeData()).empty()) event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) {
  // What is dragged was checked for files on entering, so only the state that can change meanwhile
  // is tested again.
  if (!IsBusy() && m_openDropped) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = DroppedFiles(*event->mimeData());
  // Asked anew, since a pass or a wait may have begun between entering and dropping.
  if (IsBusy() || !m_openDropped || files.empty()) return;
  event->acceptProposedAction();
  // Opened once the drop is over, so that what it came from need not wait
  // for the file to be read and transformed.
  OpenDroppedLater(files.front(), 0);
}

// Not in the middle of a pass that began meanwhile (its pulses run timers),
// which works on the text an open would replace: after it.
void CMainFrame::OpenDroppedLater(const std::string& file, int milliseconds) {
  // The path is captured by value, as the caller's string may be gone when the timer fires. With
  // the frame as context, the timer does nothing once the frame is destroyed. While busy, it asks
  // again at each kRepaintIntervalMs.
  QTimer::singleShot(milliseconds, this, [this, file] {
    if (IsBusy()) {
      OpenDroppedLater(file, CProgressDlg::kRepaintIntervalMs);
    } else if (m_openDropped) {
      m_openDropped(file);
    }
  });
}

// The caller owns the dialog and ends the busy state by destroying it. The frame is its Qt parent
// as well, which is how PassProgress finds it, so the caller has to let go of it before the frame
// is destroyed.
std::unique_ptr<CProgressSink> CMainFrame::ShowProgress() {
  auto dialog = std::make_unique<CProgressDlg>(this);
  dialog->StartOver(frameGeometry());
  return dialog;
}

std::unique_ptr<CPipeWait> CMainFrame::ShowWaiting(const std::string& path) {
  auto waiting = std::make_unique<CPipeWaiting>(this, path, [this] {
    m_pWaiting = nullptr;
    // exchange also resets the flag, so a request to close made during this wait does not carry
    // over to the next. The close itself is left to the event loop, and finds m_pWaiting already
    // null.
    if (std::exchange(m_bCloseAfterWaiting, false)) QTimer::singleShot(0, this, &QWidget::close);
  });
  // Kept without ownership, for IsBusy, CancelWaiting and closeEvent; the caller holds the object.
  m_pWaiting = waiting.get();
  return waiting;
}

// Blocks the calling thread: called from the GUI thread, it lets no event or repaint through until
// it returns.
void CMainFrame::Pause(int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); }

void CMainFrame::ShowTitle(const std::string& title) {
  // The title is decoded as a file name, in the system's encoding for those, while the notes below
  // are read as UTF-8.
  setWindowTitle(QFile::decodeName(QByteArray::fromStdString(title)) + QStringLiteral(" - ") + Text(ui::kAppTitle));
}

void CMainFrame::ShowStatusNote(const std::string& note) {
  const QString text = QString::fromUtf8(note.data(), static_cast<qsizetype>(note.size()));
  // An empty note brings back the idle prompt, and the empty tooltip set next means none is shown.
  m_message->setText(text.isEmpty() ? Text(ui::kIdlePrompt) : text);
  m_message->setToolTip(text);
}

void CMainFrame::ShowRoll(const std::optional<CRollShown>& roll) {
  m_rollPane->setText(roll ? QString::fromStdString(ui::RollPaneText(roll->seed, roll->number, roll->count)) : QString());
  // Numbers count from 1: at 1 of 5 only Next is enabled, at 3 of 5 both, at 1 of 1 neither.
  // Without a roll both are greyed.
  Action(ui::ID_VIEW_ROLL_PREVIOUS)->setEnabled(roll && roll->number > 1);
  Action(ui::ID_VIEW_ROLL_NEXT)->setEnabled(roll && roll->number < roll->count);
  // Greyed, its prompt says why.
  QAction* const copyCommand = Action(ui::ID_EDIT_COPY_COMMAND);
  copyCommand->setEnabled(roll && roll->repeatable);
  const bool why = roll && !roll->notRepeatable.empty();
  // The usual prompt is set again when there is no reason, or that of an earlier roll would stay.
  copyCommand->setStatusTip(why ? QString::fromStdString(roll->notRepeatable)
                                : StatusTipOf(CommandInfo(ui::ID_EDIT_COPY_COMMAND)));
  // Changes that were not listed differ from none: a listed 0 still shows its count, but the
  // commands to step through changes stay greyed.
  const bool changes = roll && roll->changes;
  m_changesPane->setText(changes ? QString::fromStdString(ui::ChangeCountText(*roll->changes)) : QString());
  Action(ui::ID_VIEW_NEXT_CHANGE)->setEnabled(changes && *roll->changes > 0);
  Action(ui::ID_VIEW_PREVIOUS_CHANGE)->setEnabled(changes && *roll->changes > 0);
  // Called without a roll too, so the view is told whenever the roll shown changes.
  m_view->TakeChangesOfRoll();
}

void CMainFrame::Activate() {
  // raise only brings the window to the front; activateWindow asks for the keyboard focus.
  raise();
  activateWindow();
}
