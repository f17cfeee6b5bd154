// The view's font command.

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>

#include "shell/quipster_view.h"

namespace {

// The font dialog, screen fonts only (every font this platform shows is
// one), without its effects: no underline, no strike-out.
std::optional<QFont> AskForFont(const QFont& initial, QWidget* owner) {
  QFontDialog dialog(initial, owner);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  for (QCheckBox* effect : dialog.findChildren<QCheckBox*>()) {
    if (auto* group = qobject_cast<QGroupBox*>(effect->parentWidget())) group->hide();
    effect->hide();
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedFont();
}

}  // namespace

QFont CQuipsterView::DefaultFontRecord() {
  const QStringList wanted = {QStringLiteral("ＭＳ 明朝"), QStringLiteral("MS Mincho"), QStringLiteral("IPAMincho"),
                              QStringLiteral("IPA明朝"), QStringLiteral("Noto Serif CJK JP"),
                              QStringLiteral("Noto Serif JP")};
  QFont font;
  font.setStyleHint(QFont::Serif);
  font.setFamilies(wanted);
  // The font dialog selects by one family name: the first this system has.
  const QStringList installed = QFontDatabase::families();
  for (const QString& family : wanted) {
    if (installed.contains(family)) {
      font.setFamily(family);
      break;
    }
  }
  font.setPixelSize(16);
  return font;
}

void CQuipsterView::OnFont() {
  const std::optional<QFont> chosen = m_chooseFont ? m_chooseFont(m_font, this) : AskForFont(m_font, this);
  if (!chosen) return;
  m_font = *chosen;
  m_bFontChosen = true;
  setFont(m_font);
}

std::optional<QFont> CQuipsterView::ChosenFont() const {
  if (!m_bFontChosen) return std::nullopt;
  return m_font;
}
