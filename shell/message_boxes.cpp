#include "shell/message_boxes.h"

#include <QMessageBox>

#include "document/qt/dialog_units.h"
#include "resources/ui_texts.h"

void CMessageBoxes::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(ui::kAppTitle), QString::fromStdString(text),
                  QMessageBox::Ok, m_owner);
  box.setTextFormat(Qt::PlainText);
  CDialogUnits::FixDialogFrame(box);
  box.exec();
}
