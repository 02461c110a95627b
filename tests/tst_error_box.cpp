// How a failure is worded and captioned in the error box, and that a handler's failure reaches it
// without going further.

#include "controls/error_box.h"
#include "controls/message_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include <stdexcept>

class TestErrorBox : public QObject
{
    Q_OBJECT

private slots:
    void appendsAFullStop_data();
    void appendsAFullStop();
    void titleIsTheProgramName_data();
    void titleIsTheProgramName();
    void reportsEachKindOfFailureOnce_data();
    void reportsEachKindOfFailureOnce();
    void reportsNothingWhenTheHandlerSucceeds();
    void showsAModalStopBoxWithOneOkButton();
    void showsTheTextExactly_data();
    void showsTheTextExactly();
    void longTextStaysWhollyReadable_data();
    void longTextStaysWhollyReadable();
    void cleanup() { ErrorBox::setPresenterForTesting({}); }

private:
    // Shows the real box for this message and looks at it from inside its own event loop.
    void inspectBox(const QString &message, const std::function<void(MessageBox *)> &inspect);
};

void TestErrorBox::inspectBox(const QString &message,
                              const std::function<void(MessageBox *)> &inspect)
{
    bool inspected = false;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<MessageBox *>(QApplication::activeModalWidget());
        if (box) {
            inspect(box);
            inspected = true;
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    ErrorBox::show(message);
    QVERIFY2(inspected, "no modal message box was shown");
}

void TestErrorBox::appendsAFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("conversion message") << QStringLiteral("'abc' は整数ではありません")
                                        << QStringLiteral("'abc' は整数ではありません.");
    QTest::newRow("ends in a file name") << QStringLiteral("ファイル /tmp/a.bmp を作成できません")
                                         << QStringLiteral("ファイル /tmp/a.bmp を作成できません.");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("ends in a full stop") << QStringLiteral("done.") << QStringLiteral("done.");
    QTest::newRow("ends in a character below the full stop")
        << QStringLiteral("value -") << QStringLiteral("value -");
    QTest::newRow("ends in an exclamation mark")
        << QStringLiteral("stop!") << QStringLiteral("stop!");
    QTest::newRow("ends in a slash, just above the full stop")
        << QStringLiteral("/tmp/") << QStringLiteral("/tmp/.");
    QTest::newRow("ends in a digit") << QStringLiteral("12") << QStringLiteral("12.");
}

void TestErrorBox::appendsAFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBox::boxText(message), shown);
}

void TestErrorBox::titleIsTheProgramName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain") << "lightness"
                           << "lightness";
    QTest::newRow("windows program") << "Lightness.exe"
                                     << "Lightness";
    QTest::newRow("upper case") << "LIGHTNESS.EXE"
                                << "Lightness";
    QTest::newRow("up to the first dot") << "light.test.bin"
                                         << "light";
    QTest::newRow("first character kept") << "lIGHT"
                                          << "light";
    QTest::newRow("Japanese") << "実験プログラム.exe"
                              << "実験プログラム";
}

void TestErrorBox::titleIsTheProgramName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(ErrorBox::applicationTitle(fileName), title);
}

void TestErrorBox::reportsEachKindOfFailureOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");

    QTest::newRow("failure") << 0 << QStringLiteral("'x' は整数ではありません.");
    QTest::newRow("standard exception") << 1 << QStringLiteral("bad thing.");
    QTest::newRow("anything else") << 2 << QStringLiteral("予期しないエラーが発生しました.");
}

void TestErrorBox::reportsEachKindOfFailureOnce()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);

    QStringList captions, texts;
    ErrorBox::setPresenterForTesting([&](const QString &caption, const QString &text) {
        captions << caption;
        texts << text;
    });
    bool ranPastFailure = false;
    reportFailures([&] {
        if (kind == 0)
            throw Failure(QStringLiteral("'x' は整数ではありません"));
        if (kind == 1)
            throw std::runtime_error("bad thing");
        throw 42;
        ranPastFailure = true;
    });

    QVERIFY(!ranPastFailure);
    QCOMPARE(texts, QStringList{shown});
    const QString programFile = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QCOMPARE(captions, QStringList{ErrorBox::applicationTitle(programFile)});
}

void TestErrorBox::reportsNothingWhenTheHandlerSucceeds()
{
    int shown = 0;
    ErrorBox::setPresenterForTesting([&](const QString &, const QString &) { ++shown; });
    bool ran = false;
    reportFailures([&] { ran = true; });
    QVERIFY(ran);
    QCOMPARE(shown, 0);
}

void TestErrorBox::showsAModalStopBoxWithOneOkButton()
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool modal = false;
    inspectBox(QStringLiteral("'x' は整数ではありません"), [&](MessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        modal = box->isModal();
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
            buttons << button->text();
    });

    QCOMPARE(title, ErrorBox::applicationTitle(QStringLiteral("tst_error_box")));
    QCOMPARE(text, QStringLiteral("'x' は整数ではありません."));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(modal);
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
}

void TestErrorBox::showsTheTextExactly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("bold tags") << "<b>x</b>";
    QTest::newRow("heading") << "<h1>BIG";
    QTest::newRow("entity") << "a&lt;b";
    QTest::newRow("path with a tag") << "/tmp/<i>/stimulus.bmp";
    QTest::newRow("line break tag") << "1<br>2";
}

void TestErrorBox::showsTheTextExactly()
{
    QFETCH(QString, typed);
    const QString message = QStringLiteral("'%1' は整数ではありません").arg(typed);
    QString shown;
    inspectBox(message, [&](MessageBox *box) { shown = box->textView()->toPlainText(); });
    QCOMPARE(shown, message + u'.');
}

void TestErrorBox::longTextStaysWhollyReadable_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("300 letters without a space") << QString(300, u'a');
    QTest::newRow("10,000 digits pasted") << QString(10000, u'7');
    QTest::newRow("a long path") << QStringLiteral("/home/observer/") + QString(200, u'x') +
                                        QStringLiteral("/stimulus.bmp");
    QTest::newRow("Japanese without a space") << QString(400, u'刺');
}

void TestErrorBox::longTextStaysWhollyReadable()
{
    QFETCH(QString, typed);
    const QString message = QStringLiteral("'%1' は整数ではありません").arg(typed);
    inspectBox(message, [&](MessageBox *box) {
        const QRect screen = box->screen()->availableGeometry();
        QVERIFY2(screen.contains(box->frameGeometry()),
                 qPrintable(QStringLiteral("box %1 x %2 on a screen of %3 x %4")
                                .arg(box->frameGeometry().width())
                                .arg(box->frameGeometry().height())
                                .arg(screen.width())
                                .arg(screen.height())));
        QTextEdit *view = box->textView();
        QCOMPARE(view->toPlainText(), message + u'.');
        // Every line fits the view's width: nothing runs off to the right.
        QVERIFY(view->document()->size().width() <= view->viewport()->width());
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        // Whatever does not fit the view's height can be scrolled to, down to its last line.
        const int hidden = int(view->document()->size().height()) - view->viewport()->height();
        if (hidden > 0) {
            QVERIFY(view->verticalScrollBar()->isVisible());
            QVERIFY(view->verticalScrollBar()->maximum() >= hidden);
        }
    });
}

QTEST_MAIN(TestErrorBox)
#include "tst_error_box.moc"
