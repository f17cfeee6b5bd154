#include "shell/quipster_app.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QStatusBar>
#include <QTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <filesystem>

#include "document/command_boundary.h"
#include "document/file_access.h"
#include "document/qt/file_dialog.h"
#include "document/qt/qt_settings_store.h"
#include "document/quipster_doc.h"
#include "document/save_as_name.h"
#include "document/qt/settings_dlg.h"
#include "document/single_doc_manager.h"
#include "resources/ui_texts.h"
#include "shell/about_dlg.h"
#include "shell/main_frame.h"
#include "shell/mode_file_watcher.h"
#include "shell/print_commands.h"
#include "shell/quipster_view.h"
#include "shell/window_placement.h"

namespace {

using CommandRequest = void (CMainFrame::*)();

// The 文字コード submenu: detection, or one encoding for the rest of the run.
struct CEncodingChoice {
  CommandRequest request;
  std::optional<CTextEncoding> encoding;
};
const CEncodingChoice kEncodingChoices[] = {
    {&CMainFrame::EncodingAutoRequested, std::nullopt},
    {&CMainFrame::EncodingCp932Requested, CTextEncoding::kCp932},
    {&CMainFrame::EncodingUtf8Requested, CTextEncoding::kUtf8},
    {&CMainFrame::EncodingEucJpRequested, CTextEncoding::kEucJp},
    {&CMainFrame::EncodingUtf16LeRequested, CTextEncoding::kUtf16Le},
    {&CMainFrame::EncodingUtf16BeRequested, CTextEncoding::kUtf16Be},
};

// Connects the main frame's commands so that each runs as a command
// (RunCommand): one that runs out of memory ends with a message, and the
// program goes on. Only the handlers it makes outlive it.
class CCommandsEndingOnLowMemory {
 public:
  CCommandsEndingOnLowMemory(CMainFrame& frame, CMessageSink& messages) : m_frame(frame), m_messages(messages) {}

  // Answers the command that the frame passes on by `request`.
  void Answer(CommandRequest request, std::function<void()> handler) {
    QObject::connect(&m_frame, request, &m_frame,
                     [&messages = m_messages, handler = std::move(handler)] { Run(messages, handler); });
  }
  void SetRecentFiles(const CRecentFileList* list, std::function<void(int)> open) {
    m_frame.SetRecentFiles(list, [&messages = m_messages, open = std::move(open)](int index) {
      Run(messages, [&] { open(index); });
    });
  }
  void SetFileDropHandler(std::function<void(const std::string&)> open) {
    m_frame.SetFileDropHandler([&messages = m_messages, open = std::move(open)](const std::string& path) {
      Run(messages, [&] { open(path); });
    });
  }

 private:
  static void Run(CMessageSink& messages, const std::function<void()>& handler) { RunCommand(messages, handler); }

  CMainFrame& m_frame;
  CMessageSink& m_messages;
};

}  // namespace

CQuipsterApp::CQuipsterApp(CMessageSink* messages) : m_messages(messages != nullptr ? *messages : m_messageBoxes) {}

CQuipsterApp::~CQuipsterApp() = default;

bool CQuipsterApp::InitInstance(const std::vector<std::string>& parameters) {
  m_profile = std::make_unique<CQtSettingsStore>();
  m_recentFiles.Read(*m_profile);
  m_nPreviewPages = m_profile->GetInt(profile_keys::kSettings, profile_keys::kPreviewPages, 0);
  m_nPreviewPagesAtStart = m_nPreviewPages;
  m_bShowChangesAtStart = m_profile->GetInt(profile_keys::kSettings, profile_keys::kShowChanges, 0) != 0;
  m_bShowChanges = m_bShowChangesAtStart;

  CCommandLineInfo info = CCommandLineInfo::Parse(parameters);
  // The file is named from the folder the program was started in, which
  // the profile's "CurrentDirectory" is about to change.
  if (info.file && *info.file != "-") info.file = CSingleDocManager::MakeAbsolute(*info.file);
  switch (info.command) {
    case CCommandLineInfo::Command::kUnregister:
      m_profile.reset();  // nothing of this run may go back
      m_bWriteRecentFiles = false;
      CQtSettingsStore::RemoveAll();
      if (!info.embedding) m_messages.ShowMessage(ui::kUnregisteredMessage);
      return false;
    case CCommandLineInfo::Command::kFileDDE:
      return false;  // no shell service to answer: nothing to show
    default:
      break;
  }

  const bool printing = info.command == CCommandLineInfo::Command::kFilePrint ||
                        info.command == CCommandLineInfo::Command::kFilePrintTo;
  if (printing && !info.file) return false;  // nothing to print
  CreateDocumentAndFrame();
  bool started = false;
  RunCommand(m_messages, [&] { started = m_manager->StartUp(info.file); });
  if (!started) {
    DestroyDocumentAndFrame();
    m_nStartUpStatus = 1;
    return false;
  }
  if (m_bQuitting) return false;
  if (printing) {
    // The window stays hidden; the program ends once the file is printed.
    m_print->PrintDirect(info.command == CCommandLineInfo::Command::kFilePrintTo ? info.printerName : std::string());
    return false;
  }
  m_frame->show();
  m_frame->repaint();
  m_bFrameShown = true;
  return true;
}

void CQuipsterApp::CreateDocumentAndFrame() {
  m_document = std::make_unique<CQuipsterDoc>(*m_profile, m_messages);
  m_frame = std::make_unique<CMainFrame>();
  PlaceMainWindow();
  m_messageBoxes.SetOwner(m_frame.get());
  m_frame->View().SetDocument(m_document.get());
  m_manager = std::make_unique<CSingleDocManager>(*m_document, m_frame->View(), *m_frame, m_recentFiles);
  CQuipsterView& view = m_frame->View();
  m_print = std::make_unique<CPrintCommands>(
      m_frame.get(), m_messages, [&view] { return view.DisplayedText(); },
      [&view]() -> std::optional<QFont> { return view.ChosenFont(); });
  m_print->SetPreviewPages(m_nPreviewPages);
  m_print->SetTitle([this] { return QFile::decodeName(QByteArray::fromStdString(m_document->GetTitle())); });
  m_print->SetPathName([this] { return QFile::decodeName(QByteArray::fromStdString(m_document->GetPathName())); });
  QAction* const showChanges = m_frame->Action(ui::ID_VIEW_CHANGES);
  QObject::connect(showChanges, &QAction::toggled, m_frame.get(), [this](bool on) { m_document->SetChangesWanted(on); });
  if (m_bShowChangesAtStart) showChanges->trigger();
  m_modeWatcher = std::make_unique<CModeFileWatcher>();
  m_modeWatcher->Watch(m_document->GetModeFile());
  QObject::connect(m_modeWatcher.get(), &CModeFileWatcher::Changed, m_frame.get(), [this] { ModeFileChanged(); });
  ConnectCommands();
}

void CQuipsterApp::ModeFileChanged() {
  if (!m_document || !m_frame) return;
  if (m_frame->IsBusy() || QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr) {
    QTimer::singleShot(CModeFileWatcher::kSettleMs, m_frame.get(), [this] { ModeFileChanged(); });
    return;
  }
  RunCommand(m_messages, [this] { m_document->OnModeFileChanged(); });
}

// Where the window was when one was last closed, on the screens there are
// now; else where the platform would put a new window: centred on the
// screen, and no larger than it (a large scale factor makes screens small).
// A step aside from there for each viewer window open already, so as not to
// hide it; maximised again only when none is.
void CQuipsterApp::PlaceMainWindow() {
  m_windowSlot = std::make_unique<CWindowSlot>();
  std::vector<QRect> screens;
  if (const QScreen* primary = QGuiApplication::primaryScreen()) screens.push_back(primary->availableGeometry());
  if (screens.empty()) return;
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != QGuiApplication::primaryScreen()) screens.push_back(screen->availableGeometry());
  }
  const std::optional<CWindowRecord> kept = ReadWindowRecord(*m_profile);
  const QRect first =
      kept ? RestoredWindowGeometry(kept->geometry, screens) : FirstWindowGeometry(m_frame->size(), screens.front());
  const int slot = m_windowSlot->Index();
  const QRect& available = screens[static_cast<std::size_t>(std::max(0, ScreenShowing(first, screens)))];
  m_frame->setGeometry(CascadedWindowGeometry(first, slot, available));
  if (kept && kept->maximized && slot == 0) m_frame->setWindowState(Qt::WindowMaximized);
}

void CQuipsterApp::ConnectCommands() {
  CCommandsEndingOnLowMemory frame(*m_frame, m_messages);
  frame.Answer(&CMainFrame::FileNewRequested, [this] { m_manager->FileNew(); });
  frame.Answer(&CMainFrame::FileOpenRequested, [this] { OnFileOpen(); });
  frame.Answer(&CMainFrame::FileReloadRequested, [this] { m_document->OnReload(); });
  frame.Answer(&CMainFrame::FileSaveAsRequested, [this] { OnFileSaveAs(); });
  frame.Answer(&CMainFrame::AboutRequested, [this] { OnAppAbout(); });
  frame.SetRecentFiles(&m_recentFiles, [this](int index) {
    if (m_manager->OpenRecentFile(index)) m_strLastFolder = FolderOf(m_document->GetPathName());
  });
  frame.SetFileDropHandler([this](const std::string& path) {
    if (m_manager->FileOpen(path)) m_strLastFolder = FolderOf(m_document->GetPathName());
  });
  frame.Answer(&CMainFrame::FilePrintRequested, [this] { m_print->OnFilePrint(); });
  frame.Answer(&CMainFrame::FilePrintPreviewRequested, [this] { m_print->OnFilePrintPreview(); });
  frame.Answer(&CMainFrame::FilePrintSetupRequested, [this] { m_print->OnFilePrintSetup(); });
  frame.Answer(&CMainFrame::FontRequested, [this] { m_frame->View().OnFont(); });
  for (const CEncodingChoice& choice : kEncodingChoices) {
    frame.Answer(choice.request, [this, encoding = choice.encoding] { m_document->ChooseEncoding(encoding); });
  }
  frame.Answer(&CMainFrame::SettingsRequested, [this] {
    CQtSettingsDialogRunner dialog(m_frame.get(), m_messages);
    m_document->OnSettings(dialog);
    m_modeWatcher->Watch(m_document->GetModeFile());
  });
  frame.Answer(&CMainFrame::RollPreviousRequested, [this] { m_document->ShowRoll(-1); });
  frame.Answer(&CMainFrame::RollNextRequested, [this] { m_document->ShowRoll(1); });
  frame.Answer(&CMainFrame::CopyRollCommandRequested, [this] { OnEditCopyRollCommand(); });
}

void CQuipsterApp::DestroyDocumentAndFrame() {
  if (m_print) m_nPreviewPages = m_print->PreviewPages();
  if (m_frame) m_bShowChanges = m_frame->Action(ui::ID_VIEW_CHANGES)->isChecked();
  m_print.reset();
  m_manager.reset();
  m_modeWatcher.reset();
  m_messageBoxes.SetOwner(nullptr);
  m_frame.reset();
  m_document.reset();  // writes the settings
}

void CQuipsterApp::ExitInstance() {
  std::optional<CWindowRecord> window;
  if (m_frame && m_bFrameShown) window = CWindowRecord{m_frame->normalGeometry(), m_frame->isMaximized()};
  DestroyDocumentAndFrame();  // takes in what other viewers wrote
  m_windowSlot.reset();
  if (m_profile) {
    if (window) WriteWindowRecord(*m_profile, *window);
    if (m_bWriteRecentFiles) m_recentFiles.Write(*m_profile);
    // As the framework does, never 0; and only when this run changed it.
    if (m_bWriteRecentFiles && m_bShowChanges != m_bShowChangesAtStart) {
      m_profile->WriteInt(profile_keys::kSettings, profile_keys::kShowChanges, m_bShowChanges ? 1 : 0);
    }
    const bool previewPagesChanged = m_nPreviewPages != 0 && m_nPreviewPages != m_nPreviewPagesAtStart;
    if (m_bWriteRecentFiles && previewPagesChanged) {
      m_profile->WriteInt(profile_keys::kSettings, profile_keys::kPreviewPages, m_nPreviewPages);
    }
    m_profile->Sync();
  }
}

void CQuipsterApp::Quit() {
  m_bQuitting = true;
  if (!m_frame) return;
  m_frame->CancelWaiting();
  // Dialogs end as if cancelled, each once (one may refuse).
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->isModal()) widget->close();
  }
  // Once their event loops are left.
  QMetaObject::invokeMethod(m_frame.get(), &QWidget::close, Qt::QueuedConnection);
}

void CQuipsterApp::OnAppAbout() {
  CAboutDlg about(m_frame.get());
  about.exec();
}

void CQuipsterApp::OnEditCopyRollCommand() {
  constexpr int kNoteMs = 5000;
  std::string changed;
  const std::optional<std::string> command = m_document->RollCommandLine(&changed);
  if (!command) {
    // The clipboard keeps what it had.
    if (!changed.empty()) m_frame->statusBar()->showMessage(QString::fromStdString(changed), kNoteMs);
    return;
  }
  const QString text = QFile::decodeName(QByteArray::fromStdString(*command));
  QGuiApplication::clipboard()->setText(text);
  m_frame->statusBar()->showMessage(QString::fromUtf8(ui::kCommandCopiedNote).arg(text), kNoteMs);
}

void CQuipsterApp::OnFileOpen() {
  if (const auto path = AskFileName(ui::kOpenDialogTitle, false)) {
    m_manager->FileOpen(*path);
  }
}

void CQuipsterApp::OnFileSaveAs() {
  if (const auto path = AskFileName(ui::kSaveAsDialogTitle, true)) {
    m_manager->FileSaveAs(*path);
  }
}

std::optional<std::string> CQuipsterApp::AskFileName(const char* title, bool save) {
  // In the open document's folder, or else in the last one a dialog chose.
  const std::string& document = m_document->GetPathName();
  CFileDialogRequest request;
  request.title = QString::fromUtf8(title);
  request.save = save;
  request.folder = document.empty() ? m_strLastFolder : FolderOf(document);
  if (save) {
    // A name beside the file, never the file itself; choosing it anyway, or
    // any other file there is, is asked about first.
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::is_directory(request.folder, ignored)
                                             ? std::filesystem::path(request.folder)
                                             : std::filesystem::current_path(ignored);  // where the dialog starts then
    request.fileName = ProposedSaveAsName(document.empty() ? std::string() : m_document->GetTitle(),
                                          [&folder](const std::string& name) {
                                            std::error_code unknown;
                                            return std::filesystem::symlink_status(folder / name, unknown).type() !=
                                                   std::filesystem::file_type::not_found;
                                          });
    request.confirmReplace = [&document](const std::string& path, QWidget* dialog) {
      return CMessageBoxes::Ask(dialog, ui::ReplaceFileQuestion(path, IsSameFile(path, document)));
    };
  }
  // One filter, "すべてのﾌｧｲﾙ (*.*)", which, as its name says, shows all files.
  request.filter = QString::fromUtf8(ui::kAllFilesFilter);
  std::optional<std::string> path = AskForFileName(m_frame.get(), request);
  if (path) m_strLastFolder = FolderOf(*path);
  return path;
}
