// How a failure is worded and captioned in the error box, and that a handler's failure reaches it
// without going further.

#include "error_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
    void cleanup() { ErrorBox::setPresenterForTesting({}); }
};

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
    // The box runs its own event loop; look at it from inside that loop, then press OK.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        modal = box->isModal();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        QTest::keyClick(box, Qt::Key_Return);
    });

    ErrorBox::show(QStringLiteral("'x' は整数ではありません"));

    QCOMPARE(title, ErrorBox::applicationTitle(QStringLiteral("tst_error_box")));
    QCOMPARE(text, QStringLiteral("'x' は整数ではありません."));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(modal);
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
}

QTEST_MAIN(TestErrorBox)
#include "tst_error_box.moc"
