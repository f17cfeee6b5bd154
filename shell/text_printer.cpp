#include "shell/text_printer.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace {

QStringList Paragraphs(const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines.split(QLatin1Char('\n'));
}

}  // namespace

int CTextPrinter::Print(QPagedPaintDevice& device) const {
  QPainter painter;
  if (!painter.begin(&device)) return 0;
  painter.setFont(m_font);
  // The font as the device measures it.
  const QFont font(m_font, &device);
  const QFontMetricsF metrics(font, &device);
  const qreal width = device.width();
  const qreal height = device.height();
  const qreal lineHeight = metrics.lineSpacing();

  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(8 * metrics.averageCharWidth());

  int pages = 1;
  qreal y = 0;
  for (const QString& paragraph : Paragraphs(m_text)) {
    QTextLayout layout(paragraph, font, &device);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, 0));  // each line is placed when drawn
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
      if (y + lineHeight > height && y > 0) {
        device.newPage();
        ++pages;
        y = 0;
      }
      layout.lineAt(i).draw(&painter, QPointF(0, y));
      y += lineHeight;
    }
  }
  painter.end();
  return pages;
}
