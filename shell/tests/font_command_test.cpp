// The view's font command: what the font dialog opens with, and what OK
// and Cancel do.

#include <QFontInfo>
#include <QTest>

#include "shell/quipster_view.h"

class FontCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void theDialogOpensOnMinchoSixteenPixelsHigh() {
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
};

QTEST_MAIN(FontCommandTest)
#include "font_command_test.moc"
