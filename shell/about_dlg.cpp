/*
 * Builds the about box from child widgets placed in dialog units, which the dialog deletes as
 * their parent, and lets OK close it as accepted.
 */
#include "shell/about_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "document/qt/dialog_units.h"

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner) {
  const CDialogUnits units = CDialogUnits::SetUpDialog(*this, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(Quipster)"), 217, 55);

  auto* icon = new QLabel(this);
  icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
  icon->move(units.Point(11, 17));
  // Pixels, unlike the position, so that the label fits the 32 by 32 pixmap asked for above.
  icon->resize(32, 32);

  auto* version = new QLabel(QStringLiteral("Quipster Version π"), this);
  version->setTextFormat(Qt::PlainText);  // "&" is no mnemonic here
  version->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  version->setGeometry(units.Rect(40, 10, 119, 8));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(units.Rect(178, 7, 32, 14));
  ok->setDefault(true);
  ok->setFocus();
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
