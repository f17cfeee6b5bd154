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

// Whether the font `family` is installed, rather than another standing in
// for it.
inline bool FontInstalled(const char* family) {
  return QFontInfo(QFont(QString::fromLatin1(family))).family().startsWith(QString::fromLatin1(family));
}
inline bool KnownFontInstalled() { return FontInstalled("IPAGothic"); }

// The Debian packages of the fonts the tests name, for the reasons of their
// skips.
#define QUIPSTER_IPA_GOTHIC_MISSING "IPAGothic is not installed (Debian: fonts-ipafont-gothic)"
#define QUIPSTER_IPA_MINCHO_MISSING "IPAMincho is not installed (Debian: fonts-ipafont-mincho)"

#endif  // QUIPSTER_TESTING_KNOWN_FONT_H_
