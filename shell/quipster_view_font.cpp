// The view's font command.

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "shell/quipster_view.h"

namespace {

// What the font dialog's sample shows, in the font chosen: Latin letters,
// kana of both kinds, small and large, and kanji.
constexpr const char* kFontSample = "AaBbYyZz あぁアァ亜宇";

// Gives the font dialog's sample field a text, also after the writing system
// is changed, which sets one of its own; and the room the effects left, which
// the field, having no size of its own, would lose with them.
void ShowSample(QFontDialog& dialog, int height) {
  QLineEdit* sample = nullptr;
  for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
    if (auto* field = group->findChild<QLineEdit*>()) {
      sample = field;
      group->setMinimumHeight(height);
    }
  }
  if (sample == nullptr) return;
  const auto show = [sample] { sample->setText(QString::fromUtf8(kFontSample)); };
  show();
  for (QComboBox* writingSystem : dialog.findChildren<QComboBox*>()) {
    QObject::connect(writingSystem, &QComboBox::activated, sample, show);
  }
}

// The font dialog, screen fonts only (every font this platform shows is
// one), without its effects: no underline, no strike-out.
std::optional<QFont> AskForFont(const QFont& initial, QWidget* owner) {
  QFontDialog dialog(initial, owner);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  int effectsHeight = 0;
  for (QCheckBox* effect : dialog.findChildren<QCheckBox*>()) {
    if (auto* group = qobject_cast<QGroupBox*>(effect->parentWidget())) {
      effectsHeight = std::max(effectsHeight, group->sizeHint().height());
      group->hide();
    }
    effect->hide();
  }
  ShowSample(dialog, effectsHeight);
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
  m_nZoom = 100;
  ShowFontAtZoom();
}

std::optional<QFont> CQuipsterView::ChosenFont() const {
  if (!m_bFontChosen) return std::nullopt;
  return m_font;
}

QFont CQuipsterView::ZoomedFont(QFont font, int percent) {
  const double scale = percent / 100.0;
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * scale);
  } else if (font.pixelSize() > 0) {
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * scale))));
  }
  return font;
}

void CQuipsterView::SetZoom(int percent) {
  m_nZoom = std::clamp(percent, kMinZoom, kMaxZoom);
  ShowFontAtZoom();
  emit Zoomed(m_nZoom);
}

void CQuipsterView::ShowFontAtZoom() {
  if (m_bFontChosen) {
    setFont(ZoomedFont(m_font, m_nZoom));
  } else if (m_nZoom == 100) {
    setFont(QFont());  // nothing set: the toolkit's font, as inherited
  } else {
    setFont(ZoomedFont(parentWidget() != nullptr ? parentWidget()->font() : QFont(), m_nZoom));
  }
}
