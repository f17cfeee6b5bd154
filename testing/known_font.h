#ifndef QUIPSTER_TESTING_KNOWN_FONT_H_
#define QUIPSTER_TESTING_KNOWN_FONT_H_

#include <QFont>
#include <QFontInfo>

// The font that tests of line breaking and caret moves measure with, so
// that their widths in pixels mean the same on every machine: IPAGothic
// (fonts-ipafont), every full-width character one em wide.
inline constexpr int kKnownFontEm = 20;  // pixels

inline QFont KnownFont() {
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(kKnownFontEm);
  return font;
}

// Whether the font is installed, rather than another standing in for it.
inline bool KnownFontInstalled() { return QFontInfo(KnownFont()).family().startsWith(u"IPAGothic"); }

#endif  // QUIPSTER_TESTING_KNOWN_FONT_H_
