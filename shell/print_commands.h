#ifndef QUIPSTER_SHELL_PRINT_COMMANDS_H_
#define QUIPSTER_SHELL_PRINT_COMMANDS_H_

#include <QFont>
#include <QPrinter>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/message_sink.h"

class QWidget;

// Printing the view's text: the print dialog, print preview, printer setup
// (printer, paper and orientation), and printing without a dialog for the
// command line. One printer record serves them all, so what printer setup
// chooses is what later printing and previews use. Printing needs a
// printer: with none at all, a message says so and nothing else happens.
// Pages carry the document's title and their numbers (CTextPrinter); the
// preview's window names the document, and a print to a file from the print
// dialog is proposed as the document's name with ".pdf", beside it.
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

  // The document's title: the name print jobs get, the pages' header, the
  // preview's window title.
  void SetTitle(std::function<QString()> title) { m_title = std::move(title); }

  // The document's path, empty for a document without a file: a print to a
  // file is proposed in its folder, or in the working folder without one.
  void SetPathName(std::function<QString()> path) { m_pathName = std::move(path); }

  // Where the names of this system's printers come from (tests replace it).
  void SetPrinterNames(std::function<QStringList()> names) { m_printerNames = std::move(names); }

  // The printer record; tests give it an output file instead of a printer.
  QPrinter& Printer() { return *m_printer; }

 private:
  bool HavePrinter();
  QString Title() const;
  // Where a print to a file goes unless the user says otherwise.
  QString ProposedOutputFile() const;
  int Print(QPrinter& printer);

  QWidget* m_owner;
  CMessageSink& m_messages;
  std::function<QString()> m_text;
  std::function<std::optional<QFont>()> m_font;
  std::function<QString()> m_title;
  std::function<QString()> m_pathName;
  std::function<QStringList()> m_printerNames;
  std::unique_ptr<QPrinter> m_printer;
  int m_nPreviewPages = 0;
};

#endif  // QUIPSTER_SHELL_PRINT_COMMANDS_H_
