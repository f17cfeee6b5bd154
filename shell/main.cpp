// The viewer: quipster [FILE], and the switches of CCommandLineInfo.

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <iostream>
#include <optional>

#include "document/file_access.h"
#include "engine/errno_reasons.h"
#include "engine/status.h"
#include "resources/ui_texts.h"
#include "shell/information_switches.h"
#include "shell/quipster_app.h"
#include "shell/quit_signals.h"
#include "shell/toolkit_start.h"

int main(int argc, char** argv) {
  // --help and --version need no display: answered before the toolkit starts.
  if (const auto text = InformationText(std::vector<std::string>(argv + 1, argv + argc))) {
    const CStatus written = WriteToStandardOutput(*text);
    if (written.ok()) return 0;
    // Worded as quip words it: the reason from the table both programs share.
    const CErrnoReason* reason = FindErrnoReason(written.error());
    std::cerr << "quipster: 標準出力 に書き込めません: " << (reason ? reason->text : "予期しないエラーが発生しました")
              << '\n';
    return 1;
  }
  // Without a display the toolkit gives up here: a message and status 1.
  std::optional<CToolkitStartGuard> starting(std::in_place);
  QApplication application(argc, argv);
  starting.reset();
  QApplication::setOrganizationName(QStringLiteral("Papaya"));
  QApplication::setApplicationName(QString::fromUtf8(ui::kAppTitle));
  QApplication::setApplicationVersion(QStringLiteral(QUIPSTER_VERSION));
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icon/quipster-%1.png").arg(size), QSize(size, size));
  }
  QApplication::setWindowIcon(icon);
  // The program speaks Japanese; so do the toolkit's own dialogs (file, font,
  // print) where their translations are installed.
  QTranslator toolkit;
  if (toolkit.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&toolkit);
  }

  // QApplication has taken its own options out of argv.
  const std::vector<std::string> parameters(argv + 1, argv + argc);
  CQuipsterApp quipster;
  // Logging out, a closed terminal and Ctrl+C end the run as Exit does,
  // and then the program as the signal would have.
  CQuitSignals quitSignals;
  QObject::connect(&quitSignals, &CQuitSignals::Arrived, [&quipster] { quipster.Quit(); });
  if (!quipster.InitInstance(parameters)) {
    quipster.ExitInstance();
    quitSignals.EndAsTheSignalWould();
    return quipster.StartUpStatus();
  }
  const int status = QApplication::exec();
  quipster.ExitInstance();
  quitSignals.EndAsTheSignalWould();
  return status;
}
