#ifndef QUIPSTER_TESTING_PAINTED_RIGHT_H_
#define QUIPSTER_TESTING_PAINTED_RIGHT_H_

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

// How far right the first line of `layout` paints past `width`, drawn at the
// origin as the view draws it: one past its rightmost column with ink, or
// `width` where it has none from there on. (The glyph runs of a layout place
// the glyphs after a character no font has as if it took room; the painting
// does not, so only the pixels tell.)
inline int PaintedRight(QTextLayout& layout, int width) {
  const QTextLine line = layout.lineAt(0);
  const int columns = static_cast<int>(std::ceil(std::max<qreal>(width, line.naturalTextWidth()))) + 64;
  const int rows = static_cast<int>(std::ceil(line.height())) + 8;
  QImage image(columns, rows, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setPen(Qt::black);
    layout.draw(&painter, QPointF(0, 4));
  }
  for (int x = columns - 1; x >= width; --x) {
    for (int y = 0; y < rows; ++y) {
      if (image.pixel(x, y) != 0xFFFFFFFFu) return x + 1;
    }
  }
  return width;
}

#endif  // QUIPSTER_TESTING_PAINTED_RIGHT_H_
