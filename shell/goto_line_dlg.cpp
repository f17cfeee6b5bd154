#include "shell/goto_line_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <limits>
#include <optional>

#include "document/qt/dialog_units.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// A spin box that takes any number typed and makes it the nearest in its
// range, rather than refusing the digit that takes it past an end (999
// typed of 300 lines would be 99) or going back to the number it held.
class CNearestSpinBox final : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

  QValidator::State validate(QString& input, int&) const override {
    if (input.isEmpty()) return QValidator::Intermediate;
    const std::optional<long long> number = Number(input);
    if (!number) return QValidator::Invalid;
    return *number >= minimum() && *number <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
  }
  void fixup(QString& input) const override {
    const std::optional<long long> number = Number(input);
    input = QString::number(number ? std::clamp<long long>(*number, minimum(), maximum()) : value());
  }

 private:
  // The number of a text of digits alone; one past any line for too many.
  static std::optional<long long> Number(const QString& input) {
    if (input.isEmpty() || !std::all_of(input.begin(), input.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
      return std::nullopt;
    }
    bool fits = false;
    const long long number = input.toLongLong(&fits);
    return fits ? number : std::numeric_limits<long long>::max();
  }
};

}  // namespace

CGoToLineDlg::CGoToLineDlg(int lineCount, int currentLine, QWidget* owner) : QDialog(owner) {
  const CDialogUnits units = CDialogUnits::SetUpDialog(*this, Utf8("行へ移動"), 186, 45);
  lineCount = std::max(1, lineCount);

  // In tabbing order.
  m_line = new CNearestSpinBox(this);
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
