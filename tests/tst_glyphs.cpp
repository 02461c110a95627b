// Every text of the window has glyphs on a real X screen: the window's font is found, and it has
// every character of every caption and label; the error box can show every message; and every
// label, those whose text changes included, shows all of its text, clear of every other control
// (run at Qt's scales 1, 1.5 and 2, in each of the interface's languages: LIGHTNESS_LANGUAGE).

#include "app/interface_language.h"
#include "controls/error_box.h"
#include "controls/message_box.h"
#include "luminance/luminance_table.h"
#include "platform/translation.h"
#include "recording/recorder.h"
#include "window/experiment_window.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

class TestGlyphs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowFontIsAJapaneseGothic();
    void everyCaptionAndLabelHasGlyphs();
    void everyMessageHasGlyphs();
    void boxesSpeakInTheWindowsTypeface();
    void everyLabelShowsAllOfItsText_data();
    void everyLabelShowsAllOfItsText();

private:
    // Every button shows its whole caption (but, in Japanese, the small save button, which shows
    // what fits, as it always has), and no control covers another.
    static void checkNoControlCoversAnother(const ExperimentWindow &window);
    // In a translation each order's caption is drawn whole, up and down as well as across. The
    // window's own Japanese layout, kept as it always was, trims a sliver off them at Qt's
    // fractional scales.
    static void checkOrderCaptionsAreWhole(const ExperimentWindow &window);

    std::unique_ptr<ExperimentWindow> m_window;
    QStringList m_errors;
};

void TestGlyphs::initTestCase()
{
    const QString language = qEnvironmentVariable("LIGHTNESS_LANGUAGE", QStringLiteral("ja"));
    QVERIFY2(speak(language), qPrintable(language));
    // The window's own look, as the program sets it: the controls' sizes and captions with it.
    QApplication::setStyle(QStringLiteral("Windows"));
}

void TestGlyphs::init()
{
    m_errors.clear();
    ErrorBox::setPresenterForTesting(
        [this](const QString &, const QString &text) { m_errors << text; });
    m_window = std::make_unique<ExperimentWindow>();
}

void TestGlyphs::cleanup()
{
    m_window.reset();
    ErrorBox::setPresenterForTesting({});
}

void TestGlyphs::windowFontIsAJapaneseGothic()
{
    const QString family = QFontInfo(m_window->font()).family();
    // Said in the log: which of the two this system has is worth knowing (Wine has neither of its
    // own, and lends the one it finds on Linux).
    qInfo("window font: %s", qPrintable(family));
    // IPAPGothic goes by its Japanese name where the system speaks Japanese (Wine in a Japanese
    // locale).
    QVERIFY2(family == QStringLiteral("ＭＳ Ｐゴシック") ||
                 family == QStringLiteral("IPAPGothic") ||
                 family == QStringLiteral("IPA Pゴシック"),
             qPrintable(family));
    QCOMPARE(QFontInfo(m_window->font()).pixelSize(), 19);
}

void TestGlyphs::everyCaptionAndLabelHasGlyphs()
{
    QList<QPair<QWidget *, QString>> texts{{m_window.get(), m_window->windowTitle()}};
    for (QLabel *label : m_window->findChildren<QLabel *>())
        texts.append({label, label->text()});
    for (QAbstractButton *button : m_window->findChildren<QAbstractButton *>())
        texts.append({button, QString(button->text()).remove(u'&')});
    for (QGroupBox *group : m_window->findChildren<QGroupBox *>())
        texts.append({group, group->title()});
    for (QLineEdit *field : m_window->findChildren<QLineEdit *>())
        texts.append({field, field->text()});

    for (const auto &[widget, text] : std::as_const(texts)) {
        const QRawFont font = QRawFont::fromFont(widget->font());
        QVERIFY(font.isValid());
        for (const uint character : text.toUcs4()) {
            QVERIFY2(font.supportsCharacter(character),
                     qPrintable(QStringLiteral("%1 lacks U+%2 of \"%3\" (%4)")
                                    .arg(font.familyName())
                                    .arg(character, 4, 16, QLatin1Char('0'))
                                    .arg(text, widget->objectName())));
        }
    }
}

void TestGlyphs::everyMessageHasGlyphs()
{
    // The messages as the program words them, with the error box's font and its fallbacks.
    m_window->ui.testSquareField->setText(QStringLiteral("abc"));
    m_window->ui.nextTrialButton->click();
    m_window->ui.savePathField->setText(QString());
    m_window->ui.saveButton->click();
    m_errors << translated("BmpFile", "ストリームへの書き込みエラー") + u'.'
             << translated("ErrorBox", "予期しないエラーが発生しました") + u'.';
    QCOMPARE(m_errors.size(), 4);

    const MessageBox box(QMessageBox::Critical, QString(), QString());
    const QFontMetrics metrics(box.textView()->font());
    for (const QString &message : std::as_const(m_errors)) {
        for (const uint character : message.toUcs4())
            QVERIFY2(metrics.inFontUcs4(character),
                     qPrintable(QStringLiteral("no glyph for U+%1 of \"%2\"")
                                    .arg(character, 4, 16, QLatin1Char('0'))
                                    .arg(message)));
    }
}

void TestGlyphs::boxesSpeakInTheWindowsTypeface()
{
    // The window's family, at the size this platform gives the text of its message boxes.
    const MessageBox box(QMessageBox::Critical, QString(),
                         QStringLiteral("'x' は整数ではありません."));
    const QFont shown = box.textView()->font();
    QCOMPARE(QFontInfo(shown).family(), QFontInfo(m_window->font()).family());
    QCOMPARE(shown.pointSizeF(), QApplication::font("QMessageBox").pointSizeF());
    QCOMPARE(QFontInfo(box.font()).family(), QFontInfo(m_window->font()).family());
}

void TestGlyphs::everyLabelShowsAllOfItsText_data()
{
    QTest::addColumn<int>("comparison");
    QTest::addColumn<QString>("luminance");
    QTest::newRow("dark") << 0 << QStringLiteral("0.3 cd/m²");
    QTest::newRow("a few candelas") << 50 << QStringLiteral("5.6 cd/m²");
    QTest::newRow("the brightest a table may hold") << 255 << QStringLiteral("100000.0 cd/m²");
}

void TestGlyphs::everyLabelShowsAllOfItsText()
{
    QFETCH(int, comparison);
    QFETCH(QString, luminance);
    // Recording, with the comparison's luminance under it: every label the window can show.
    const QTemporaryDir folder;
    Recorder recorder({folder.path(), QStringLiteral("P01"), QStringLiteral("S1")},
                      QGuiApplication::primaryScreen());
    const LuminanceTable table{{}, {}, {{0, 0.31}, {50, 5.6}, {255, 100000}}};
    ExperimentWindow window(&recorder);
    window.showLuminance(&table);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.ui.comparisonField->setValue(comparison);
    QCOMPARE(window.ui.comparisonLuminance->text(), luminance);

    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->isVisible())
            continue;
        const QSize needed = label->sizeHint();
        const QRect inWindow(label->mapTo(&window, QPoint()), label->size());
        QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height() &&
                     window.rect().contains(inWindow),
                 qPrintable(QStringLiteral("%1 \"%2\": %3×%4 at %5,%6, its text needs %7×%8")
                                .arg(label->objectName(), label->text())
                                .arg(label->width())
                                .arg(label->height())
                                .arg(inWindow.x())
                                .arg(inWindow.y())
                                .arg(needed.width())
                                .arg(needed.height())));
    }
    checkNoControlCoversAnother(window);
    if (interfaceLanguage() != QStringLiteral("ja"))
        checkOrderCaptionsAreWhole(window);
}

void TestGlyphs::checkOrderCaptionsAreWhole(const ExperimentWindow &window)
{
    // The ink of a caption cut by its button's edge is missing from the button's picture: the
    // same button with room to spare draws more.
    const auto ink = [](const QImage &picture) {
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 128;
        }
        return dark;
    };
    for (QRadioButton *order : window.findChildren<QRadioButton *>()) {
        const QSize laidOut = order->size();
        const int shown = ink(order->grab().toImage());
        order->resize(laidOut.width(), 3 * laidOut.height());
        const int whole = ink(order->grab().toImage());
        order->resize(laidOut);
        QVERIFY2(shown == whole,
                 qPrintable(QStringLiteral("%1 \"%2\" shows %3 of its %4 dark pixels")
                                .arg(order->objectName(), order->text())
                                .arg(shown)
                                .arg(whole)));
    }
}

void TestGlyphs::checkNoControlCoversAnother(const ExperimentWindow &window)
{
    QList<QWidget *> controls;
    for (QWidget *child : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            controls << child;
    }
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (button == window.ui.saveButton)
            continue;
        QVERIFY2(button->width() >= button->sizeHint().width() ||
                     qobject_cast<QRadioButton *>(button),
                 qPrintable(button->objectName()));
    }
    // A square far narrower than a button's least width: its caption fits within its frame.
    if (interfaceLanguage() != QStringLiteral("ja")) {
        const QPushButton *save = window.ui.saveButton;
        QStyleOptionButton option;
        option.initFrom(save);
        const int room =
            save->style()->subElementRect(QStyle::SE_PushButtonContents, &option, save).width();
        const int needed = save->fontMetrics().horizontalAdvance(save->text());
        QVERIFY2(
            needed <= room,
            qPrintable(
                QStringLiteral("\"%1\" needs %2, has %3").arg(save->text()).arg(needed).arg(room)));
    }
    for (QRadioButton *order : window.findChildren<QRadioButton *>())
        QVERIFY2(order->geometry().right() < window.ui.orderGroup->width() &&
                     order->sizeHint().width() <= order->width(),
                 qPrintable(QStringLiteral("%1 \"%2\" needs %3, has %4")
                                .arg(order->objectName(), order->text())
                                .arg(order->sizeHint().width())
                                .arg(order->width())));
    const QFontMetrics title(window.ui.orderGroup->font());
    QVERIFY(title.horizontalAdvance(window.ui.orderGroup->title()) <
            window.ui.orderGroup->width() - 16);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            // Where two boxes only meet, in a sliver a pixel wide, neither hides the other's text
            // (the window's own Japanese layout has two such).
            const QRect overlap = controls[i]->geometry() & controls[j]->geometry();
            QVERIFY2(overlap.width() <= 1 || overlap.height() <= 1,
                     qPrintable(QStringLiteral("%1 and %2 overlap at %3,%4 %5×%6")
                                    .arg(controls[i]->objectName(), controls[j]->objectName())
                                    .arg(overlap.x())
                                    .arg(overlap.y())
                                    .arg(overlap.width())
                                    .arg(overlap.height())));
        }
    }
}

QTEST_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
