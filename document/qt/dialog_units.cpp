/*
 * Converts the sizes of dialog templates into pixels for a given font. The constructor measures
 * the font once, X and Y scale by those two measures, and SetUpDialog applies both to one dialog
 * and returns the units for placing its controls.
 */
#include "document/qt/dialog_units.h"

#include <QFontMetrics>
#include <QStringList>

namespace {

// a * b / c, rounded to the nearest, as dialog unit conversion has it.
int MulDiv(int a, int b, int c) { return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c); }

}  // namespace

CDialogUnits::CDialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Rounds the average to the nearest: 390 pixels for the 52 letters give 390 / 26 = 15, then (15
  // + 1) / 2 = 8, for an exact 7.5.
  m_nBaseX = (letters / 26 + 1) / 2;
  m_nBaseY = metrics.height();
}

QFont CDialogUnits::DialogFont() {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                    QStringLiteral("IPA Pゴシック"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic")});
  font.setPointSize(9);
  return font;
}

int CDialogUnits::X(int units) const { return MulDiv(units, m_nBaseX, 4); }

int CDialogUnits::Y(int units) const { return MulDiv(units, m_nBaseY, 8); }

CDialogUnits CDialogUnits::SetUpDialog(QDialog& dialog, const QString& caption, int width, int height) {
  dialog.setWindowTitle(caption);
  FixDialogFrame(dialog);
  const QFont font = DialogFont();
  dialog.setFont(font);
  // Measured from the font just given to the dialog, which its controls inherit, so that text and
  // layout scale together.
  const CDialogUnits units(font);
  dialog.setFixedSize(units.Size(width, height));
  return units;
}

void CDialogUnits::FixDialogFrame(QDialog& dialog) {
  // Without CustomizeWindowHint a window manager adds the buttons it likes.
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}
