#ifndef QUIPSTER_SHELL_PRINT_COMMANDS_H_
#define QUIPSTER_SHELL_PRINT_COMMANDS_H_

#include <QFont>
#include <QPrinter>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/message_sink.h"

class QWidget;

// Printing the view's text: the print dialog, print preview, printer setup
// (printer, paper and orientation), and printing without a dialog for the
// command line. One printer record serves them all, so what printer setup
// chooses is what later printing and previews use. Printing needs a printer: with none at all, a message says so and
// nothing else happens.
class CPrintCommands {
 public:
  // `text` gives the text as shown; `font` the font to print in, or
  // nothing for the printer's default font (no font chosen yet).
  CPrintCommands(QWidget* owner, CMessageSink& messages, std::function<QString()> text,
                 std::function<std::optional<QFont>()> font);
  ~CPrintCommands();

  void OnFilePrint();
  void OnFilePrintPreview();
  void OnFilePrintSetup();
  // Prints on the printer named `printerName`, or on the default printer
  // when it is empty, without a dialog. False when nothing was printed.
  bool PrintDirect(const std::string& printerName);

  // Pages side by side in the preview: 1 or 2, 0 when never chosen.
  int PreviewPages() const { return m_nPreviewPages; }
  void SetPreviewPages(int pages) { m_nPreviewPages = pages; }

  // The name print jobs get: the document's title.
  void SetTitle(std::function<QString()> title) { m_title = std::move(title); }

  // Where the names of this system's printers come from (tests replace it).
  void SetPrinterNames(std::function<QStringList()> names) { m_printerNames = std::move(names); }

  // The printer record; tests give it an output file instead of a printer.
  QPrinter& Printer() { return *m_printer; }

 private:
  bool HavePrinter();
  int Print(QPrinter& printer);

  QWidget* m_owner;
  CMessageSink& m_messages;
  std::function<QString()> m_text;
  std::function<std::optional<QFont>()> m_font;
  std::function<QString()> m_title;
  std::function<QStringList()> m_printerNames;
  std::unique_ptr<QPrinter> m_printer;
  int m_nPreviewPages = 0;
};

#endif  // QUIPSTER_SHELL_PRINT_COMMANDS_H_
