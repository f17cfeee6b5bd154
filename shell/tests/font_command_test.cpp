// The view's font command: what the font dialog opens with, and what OK
// and Cancel do.

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "shell/quipster_view.h"
#include "testing/known_font.h"

class FontCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void theDialogOpensOnMinchoSixteenPixelsHigh() {
    if (!FontInstalled("IPAMincho")) QSKIP(QUIPSTER_IPA_MINCHO_MISSING);
    CQuipsterView view;
    std::optional<QFont> offered;
    view.SetFontChooser([&offered](const QFont& initial, QWidget*) {
      offered = initial;
      return std::optional<QFont>();
    });
    view.OnFont();
    QVERIFY(offered.has_value());
    QCOMPARE(offered->pixelSize(), 16);
    // "ＭＳ 明朝", or the closest this system has: a Mincho.
    QVERIFY2(QFontInfo(*offered).family().contains(QStringLiteral("Mincho"), Qt::CaseInsensitive) ||
                 QFontInfo(*offered).family().contains(QStringLiteral("明朝")),
             qPrintable(QFontInfo(*offered).family()));
    QVERIFY2(!view.ChosenFont().has_value(), "Cancel changes nothing");
    QVERIFY2(view.font() == QFont(), "the toolkit's font until one is chosen");
  }

  void okMakesTheChosenFontTheViewsAndTheNextDialogStartsThere() {
    CQuipsterView view;
    QFont big(QStringLiteral("IPAGothic"));
    big.setPointSize(20);
    view.SetFontChooser([&big](const QFont&, QWidget*) { return std::optional<QFont>(big); });
    view.OnFont();
    QCOMPARE(view.ChosenFont(), std::optional<QFont>(big));
    QCOMPARE(view.font().pointSize(), 20);
    std::optional<QFont> offered;
    view.SetFontChooser([&offered](const QFont& initial, QWidget*) {
      offered = initial;
      return std::optional<QFont>();
    });
    view.OnFont();
    QCOMPARE(offered, std::optional<QFont>(big));
    QCOMPARE(view.font().pointSize(), 20);
  }

  // The dialog's sample shows Latin and Japanese, in whatever writing system,
  // in a field that has kept its room without the effects beside it.
  void theSampleShowsLatinAndJapanese() {
    CQuipsterView view;
    QStringList samples;
    QTimer::singleShot(0, [&samples] {
      auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      // The text of a field tall enough to show a line of it.
      const auto sample = [dialog] {
        for (const QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
          if (field->text().contains(QLatin1Char('A')) && field->text().contains(QString::fromUtf8("あ"))) {
            if (field->height() < QFontMetrics(field->font()).height()) return QStringLiteral("too low");
            return field->text();
          }
        }
        return QString();
      };
      samples << sample();
      QComboBox* writingSystem = dialog->findChild<QComboBox*>();
      writingSystem->setFocus();
      QTest::keyClick(writingSystem, Qt::Key_Down);
      samples << sample();
      dialog->reject();
    });
    view.OnFont();
    QCOMPARE(samples.size(), 2);
    QCOMPARE(samples[0], QString::fromUtf8("AaBbYyZz あぁアァ亜宇"));
    QCOMPARE(samples[1], samples[0]);
    QVERIFY(!view.ChosenFont().has_value());
  }
};

QTEST_MAIN(FontCommandTest)
#include "font_command_test.moc"
