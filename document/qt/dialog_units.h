#ifndef QUIPSTER_DOCUMENT_DIALOG_UNITS_H_
#define QUIPSTER_DOCUMENT_DIALOG_UNITS_H_

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

// Dialogs are laid out in dialog units, which scale with the dialog's font:
// a horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height. The average width is that of the
// 52 Latin letters, rounded, as the classic templates assumed.
class CDialogUnits {
 public:
  explicit CDialogUnits(const QFont& font);

  // "ＭＳ Ｐゴシック" 9 point, or the closest font this system has.
  static QFont DialogFont();

  int X(int units) const;
  int Y(int units) const;
  QPoint Point(int x, int y) const { return {X(x), Y(y)}; }
  QSize Size(int width, int height) const { return {X(width), Y(height)}; }
  QRect Rect(int x, int y, int width, int height) const { return {Point(x, y), Size(width, height)}; }
  // A group box's rectangle for the template's: the templates' platform
  // draws the frame's top edge through the middle of the caption, the
  // toolkit below it, so the box goes up by half a caption's height and the
  // frame stays clear of the controls below the caption.
  QRect GroupRect(int x, int y, int width, int height) const {
    return Rect(x, y, width, height).adjusted(0, -Y(4), 0, 0);
  }

  // Gives `dialog` a template's caption, the dialog font, the fixed size of
  // `width` by `height` units and the frame of FixDialogFrame; returns its
  // units.
  static CDialogUnits SetUpDialog(QDialog& dialog, const QString& caption, int width, int height);

  // The frame of a dialog of a fixed size: a caption with the system menu
  // and the close box, no minimise, maximise or help button.
  static void FixDialogFrame(QDialog& dialog);

 private:
  int m_nBaseX;
  int m_nBaseY;
};

#endif  // QUIPSTER_DOCUMENT_DIALOG_UNITS_H_
