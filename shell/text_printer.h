#ifndef QUIPSTER_SHELL_TEXT_PRINTER_H_
#define QUIPSTER_SHELL_TEXT_PRINTER_H_

#include <QFont>
#include <QString>

class QPagedPaintDevice;

// Prints a text page after page. Each page keeps a margin of 20 mm on every
// side, more where the printer cannot print that close to the edge of the
// paper or its page layout asks for more; within it a header names the
// document, a thin rule parts it from the text, and a footer gives the page
// as "n / N". The text is broken at white space where a line allows,
// anywhere where it does not, as on the screen; tabs every eight average
// characters of the printing font. All lines are laid out before the first
// page is drawn, so N is known on every page. An empty text prints one page.
class CTextPrinter {
 public:
  // `font` is the font to print in; pass QFont() for the printer's default.
  // `title` is the header's text.
  CTextPrinter(QString text, QFont font, QString title = QString())
      : m_text(std::move(text)), m_font(std::move(font)), m_title(std::move(title)) {}

  // Prints on `device` (a printer, or the pages of a preview); returns the
  // number of pages, 0 when it could not start.
  int Print(QPagedPaintDevice& device) const;

 private:
  QString m_text;
  QFont m_font;
  QString m_title;
};

#endif  // QUIPSTER_SHELL_TEXT_PRINTER_H_
