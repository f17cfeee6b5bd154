/*
 * Puts up modal boxes, one that tells and one that asks. Both take their text as plain, so that a
 * "<" in it shows as it is, and block in exec, which lets the box live on the stack.
 */
#include "shell/message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "document/qt/dialog_units.h"
#include "resources/ui_texts.h"

void CMessageBoxes::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(ui::kAppTitle), QString::fromStdString(text),
                  QMessageBox::Ok, m_owner);
  box.setTextFormat(Qt::PlainText);
  CDialogUnits::FixDialogFrame(box);
  box.exec();
}

bool CMessageBoxes::Ask(QWidget* owner, const std::string& question) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(ui::kAppTitle), QString::fromStdString(question),
                  QMessageBox::NoButton, owner);
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton(QString::fromUtf8(ui::kYes), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QString::fromUtf8(ui::kNo), QMessageBox::NoRole);
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  CDialogUnits::FixDialogFrame(box);
  box.exec();
  // Only the `yes` button itself counts; Esc and the close box end in `no`, so they give false.
  return box.clickedButton() == yes;
}
