/*
 * Lays the whole text out for the printing device first, then draws it page by page. Print
 * measures the fonts on the device, FrameOf turns the page layout into rectangles in the painter's
 * coordinates, and LayOut wraps each paragraph to the body's width into one flat list of lines.
 * The page count and the lines of each page follow from that list by arithmetic. The lines refer
 * to the layouts in CLaidOutText, so it must live until the last page is drawn.
 */
#include "shell/text_printer.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace {

constexpr qreal kPointsPerInch = 72;
constexpr qreal kPointsPerMm = kPointsPerInch / 25.4;
constexpr qreal kMarginMm = 20;
constexpr qreal kHeaderPointSize = 8;
constexpr qreal kRuleGapMm = 1.5;  // from the header's text down to its rule
constexpr qreal kTextGapMm = 4;    // from the rule to the text, and from the text to the footer
constexpr qreal kRulePoints = 0.5;

// CR LF becomes LF before the lone CRs do, or each CR LF would count as two line ends: "a\r\nb\rc"
// gives a, b and c. Empty parts are kept, so blank lines keep their place and an empty text is one
// empty paragraph.
QStringList Paragraphs(const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines.split(QLatin1Char('\n'));
}

// Where the parts of every page go, in the painter's coordinates.
struct CPageFrame {
  QRectF header;
  qreal ruleY = 0;
  QRectF body;
  QRectF footer;
};

// What lies within the margins, in points from the paper's top left corner.
// Inside the paint rect too: the painter starts at its corner, and a layout
// whose own margins are wider keeps them.
QRectF WithinMargins(const QPageLayout& layout) {
  QPageLayout points = layout;
  points.setUnits(QPageLayout::Point);
  const QMarginsF least = points.minimumMargins();
  const qreal wanted = kMarginMm * kPointsPerMm;
  // 20 mm is about 56.7 points: a printer that needs 60 points on one side gets 60 there and 56.7
  // on the others.
  const QMarginsF margins(std::max(wanted, least.left()), std::max(wanted, least.top()),
                          std::max(wanted, least.right()), std::max(wanted, least.bottom()));
  return points.fullRect().marginsRemoved(margins).intersected(points.paintRect());
}

CPageFrame FrameOf(const QPagedPaintDevice& device, qreal bandHeight) {
  const QPageLayout layout = device.pageLayout();
  const QRectF box = WithinMargins(layout);
  // The painter's origin is the corner of the paint rect, not of the paper, so that corner is
  // taken off before points are scaled to device pixels.
  const QPointF origin = layout.paintRect(QPageLayout::Point).topLeft();
  const qreal xScale = device.logicalDpiX() / kPointsPerInch;
  const qreal yScale = device.logicalDpiY() / kPointsPerInch;
  const QRectF area((box.left() - origin.x()) * xScale, (box.top() - origin.y()) * yScale, box.width() * xScale,
                    box.height() * yScale);
  const qreal mm = kPointsPerMm * yScale;
  CPageFrame frame;
  frame.header = QRectF(area.left(), area.top(), area.width(), bandHeight);
  frame.ruleY = frame.header.bottom() + kRuleGapMm * mm;
  frame.footer = QRectF(area.left(), area.bottom() - bandHeight, area.width(), bandHeight);
  frame.body = QRectF(QPointF(area.left(), frame.ruleY + kTextGapMm * mm),
                      QPointF(area.right(), frame.footer.top() - kTextGapMm * mm));
  return frame;
}

// The text's lines; the layouts hold what the lines refer to.
struct CLaidOutText {
  // A deque, because adding at its end leaves the layouts already there in place, and the lines
  // refer to them.
  std::deque<QTextLayout> paragraphs;
  std::vector<QTextLine> lines;
};

void LayOut(CLaidOutText& out, const QString& text, const QFont& font, const QTextOption& option, qreal width,
            const QPaintDevice& device) {
  for (const QString& paragraph : Paragraphs(text)) {
    QTextLayout& layout = out.paragraphs.emplace_back(paragraph, font, &device);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width decides how much text the line takes, so it must be set before the next
      // createLine.
      line.setLineWidth(width);
      line.setPosition(QPointF(0, 0));  // each line is placed when drawn
      out.lines.push_back(line);
    }
    layout.endLayout();
  }
}

void DrawHeaderAndFooter(QPainter& painter, const CPageFrame& frame, const QFont& small, const QString& title,
                         int page, int pages, qreal rulePen) {
  painter.setFont(small);
  const QFontMetricsF metrics(small, painter.device());
  painter.drawText(frame.header, Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(title, Qt::ElideMiddle, frame.header.width()));
  painter.drawText(frame.footer, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("%1 / %2").arg(page).arg(pages));
  // Keeps the rule's pen from staying set for what is drawn after it.
  painter.save();
  painter.setPen(QPen(Qt::black, rulePen));
  painter.drawLine(QPointF(frame.header.left(), frame.ruleY), QPointF(frame.header.right(), frame.ruleY));
  painter.restore();
}

}  // namespace

int CTextPrinter::Print(QPagedPaintDevice& device) const {
  // The fonts as the device measures them.
  const QFont font(m_font, &device);
  QFont small(QFont(), &device);
  small.setPointSizeF(kHeaderPointSize);
  const QFontMetricsF metrics(font, &device);
  const CPageFrame frame = FrameOf(device, QFontMetricsF(small, &device).height());

  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(8 * metrics.averageCharWidth());
  CLaidOutText text;
  LayOut(text, m_text, font, option, frame.body.width(), device);

  const qreal lineHeight = metrics.lineSpacing();
  // Only whole lines go on a page: a body 1000 high with lines of 30 holds 33. At least one, so
  // that the page count below never divides by zero.
  const auto linesPerPage = static_cast<qsizetype>(std::max(1.0, std::floor(frame.body.height() / lineHeight)));
  const auto lineCount = static_cast<qsizetype>(text.lines.size());
  // Rounds up: 101 lines at 50 a page give (101 + 49) / 50 = 3 pages.
  const int pages = static_cast<int>(std::max<qsizetype>(1, (lineCount + linesPerPage - 1) / linesPerPage));

  QPainter painter;
  if (!painter.begin(&device)) return 0;
  const qreal rulePen = kRulePoints * device.logicalDpiY() / kPointsPerInch;
  for (int page = 0; page < pages; ++page) {
    // The painter begins on the first page, so a new one is asked for only before the later ones.
    if (page > 0) device.newPage();
    DrawHeaderAndFooter(painter, frame, small, m_title, page + 1, pages, rulePen);
    const qsizetype first = page * linesPerPage;
    const qsizetype end = std::min(lineCount, first + linesPerPage);
    for (qsizetype i = first; i < end; ++i) {
      const qreal y = frame.body.top() + static_cast<qreal>(i - first) * lineHeight;
      text.lines[static_cast<std::size_t>(i)].draw(&painter, QPointF(frame.body.left(), y));
    }
  }
  painter.end();
  return pages;
}
