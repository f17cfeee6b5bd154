#include "shell/goto_line_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

#include "document/qt/dialog_units.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

CGoToLineDlg::CGoToLineDlg(int lineCount, int currentLine, QWidget* owner) : QDialog(owner) {
  const CDialogUnits units = CDialogUnits::SetUpDialog(*this, Utf8("行へ移動"), 186, 45);
  lineCount = std::max(1, lineCount);

  // In tabbing order.
  m_line = new QSpinBox(this);
  m_line->setRange(1, lineCount);
  m_line->setValue(std::clamp(currentLine, 1, lineCount));
  // As tall as the box needs, centred where the template puts it.
  const QRect place = units.Rect(7, 18, 115, 12);
  m_line->setGeometry(place.x(), place.center().y() - m_line->sizeHint().height() / 2, place.width(),
                      m_line->sizeHint().height());
  auto* ok = new QPushButton(Utf8("OK"), this);
  ok->setGeometry(units.Rect(129, 7, 50, 14));
  ok->setDefault(true);
  auto* cancel = new QPushButton(Utf8("ｷｬﾝｾﾙ"), this);
  cancel->setGeometry(units.Rect(129, 24, 50, 14));
  auto* label = new QLabel(Utf8("行番号(&L) (1 - %1):").arg(lineCount), this);
  label->setBuddy(m_line);
  label->setGeometry(units.Rect(7, 7, 115, 8));

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  m_line->setFocus();
  m_line->selectAll();
}

int CGoToLineDlg::Line() const { return m_line->value(); }
