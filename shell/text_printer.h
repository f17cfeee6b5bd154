#ifndef QUIPSTER_SHELL_TEXT_PRINTER_H_
#define QUIPSTER_SHELL_TEXT_PRINTER_H_

#include <QFont>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// Prints a text page after page in the printable area: each line broken at
// white space where it allows, anywhere where it does not, as on the screen;
// tabs every eight average characters of the printing font.
class CTextPrinter {
 public:
  // `font` is the font to print in; pass QFont() for the printer's default.
  CTextPrinter(QString text, QFont font) : m_text(std::move(text)), m_font(std::move(font)) {}

  // Prints on `device` (a printer, or the pages of a preview); returns the
  // number of pages, 0 when it could not start.
  int Print(QPagedPaintDevice& device) const;

 private:
  QString m_text;
  QFont m_font;
};

#endif  // QUIPSTER_SHELL_TEXT_PRINTER_H_
