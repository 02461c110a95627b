// Every text of the window has glyphs on a real X screen: the window's font is found, and it has
// every character of every caption and label; the error box can show every message.

#include "error_box.h"
#include "platform/message_box.h"
#include "tform1.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QTest>
#include <QTextEdit>

#include <memory>

class TestGlyphs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowFontIsAJapaneseGothic();
    void everyCaptionAndLabelHasGlyphs();
    void everyMessageHasGlyphs();
    void boxesSpeakInTheWindowsTypeface();

private:
    std::unique_ptr<TForm1> m_form;
    QStringList m_errors;
};

void TestGlyphs::init()
{
    m_errors.clear();
    ErrorBox::setPresenterForTesting(
        [this](const QString &, const QString &text) { m_errors << text; });
    m_form = std::make_unique<TForm1>();
}

void TestGlyphs::cleanup()
{
    m_form.reset();
    ErrorBox::setPresenterForTesting({});
}

void TestGlyphs::windowFontIsAJapaneseGothic()
{
    const QString family = QFontInfo(m_form->font()).family();
    QVERIFY2(family == QStringLiteral("ＭＳ Ｐゴシック") || family == QStringLiteral("IPAPGothic"),
             qPrintable(family));
    QCOMPARE(QFontInfo(m_form->font()).pixelSize(), 19);
}

void TestGlyphs::everyCaptionAndLabelHasGlyphs()
{
    QList<QPair<QWidget *, QString>> texts{{m_form.get(), m_form->windowTitle()}};
    for (QLabel *label : m_form->findChildren<QLabel *>())
        texts.append({label, label->text()});
    for (QAbstractButton *button : m_form->findChildren<QAbstractButton *>())
        texts.append({button, QString(button->text()).remove(u'&')});
    for (QGroupBox *group : m_form->findChildren<QGroupBox *>())
        texts.append({group, group->title()});
    for (QLineEdit *field : m_form->findChildren<QLineEdit *>())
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
    m_form->ui.Edit5->setText(QStringLiteral("abc"));
    m_form->ui.Button1->click();
    m_form->ui.Edit3->setText(QString());
    m_form->ui.Button3->click();
    m_errors << QStringLiteral("ストリームへの書き込みエラー.")
             << QStringLiteral("予期しないエラーが発生しました.");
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
    QCOMPARE(QFontInfo(shown).family(), QFontInfo(m_form->font()).family());
    QCOMPARE(shown.pointSizeF(), QApplication::font("QMessageBox").pointSizeF());
    QCOMPARE(QFontInfo(box.font()).family(), QFontInfo(m_form->font()).family());
}

QTEST_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
