// What the program says about the screen it draws on (Xvfb): at 8 bits a channel nothing; at
// depth 16, where grey levels cannot be shown exactly, one message beside the window after the
// first trial, while the program works as usual and says nothing more.

#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QTest>
#include <QThread>

namespace {

using namespace WindowPlaces;

// Near a grey level: what a screen of fewer bits makes of it.
bool near(QRgb pixel, int grey)
{
    return std::abs(qRed(pixel) - grey) <= 8 && std::abs(qGreen(pixel) - grey) <= 8 &&
           std::abs(qBlue(pixel) - grey) <= 8;
}

} // namespace

class TestScreenDepth : public QObject
{
    Q_OBJECT

private slots:
    void saysSoOnceWhenGreysCannotBeExact_data();
    void saysSoOnceWhenGreysCannotBeExact();
    void windowPartlyOffTheScreenIsNotAFault();
    void windowOverAStimulusIsNotAFault();
};

void TestScreenDepth::saysSoOnceWhenGreysCannotBeExact_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("exact");
    QTest::newRow("24 bits: exact, nothing said") << 24 << true;
    QTest::newRow("16 bits: said once") << 16 << false;
}

void TestScreenDepth::saysSoOnceWhenGreysCannotBeExact()
{
    QFETCH(int, depth);
    QFETCH(bool, exact);
    XSession::Screen screen;
    screen.depth = depth;
    XSession x(screen);
    QVERIFY2(x.ok(), qPrintable(x.error()));
    const QString boxTitle = QStringLiteral("lightness");

    // The window keeps the keyboard whether or not the message is up.
    QPoint origin;
    QVERIFY(x.waitForMainWindow(&origin));
    QVERIFY(pollUntil([&] { return near(x.pixel(origin + comparisonSquareCentre), 50); }));
    if (!exact)
        QVERIFY(pollUntil([&] { return x.windowCount(boxTitle) == 1; }));

    // A second trial, then typing straight into the comparison field.
    x.click(origin + descendingOrder);
    QVERIFY(pollUntil([&] { return near(x.pixel(origin + comparisonSquareCentre), 245); }));
    x.typeText(QStringLiteral("200"));
    QVERIFY(pollUntil([&] { return near(x.pixel(origin + comparisonSquareCentre), 200); }));
    if (exact)
        QCOMPARE(x.grey(origin + comparisonSquareCentre), 200);
    // The next trial's drawing is on the screen: the check after it has run.
    x.click(origin + nextTrialButton);
    QVERIFY(pollUntil([&] { return near(x.pixel(origin + comparisonSquareCentre), 245); }));
    QVERIFY(x.hasKeyboard(QStringLiteral("明るさの対比実験（調整法）")));
    QCOMPARE(x.windowCount(boxTitle), exact ? 0 : 1);
}

void TestScreenDepth::windowPartlyOffTheScreenIsNotAFault()
{
    // The screen ends 900 pixels across: the right of the comparison stimulus is off it.
    XSession::Screen screen;
    screen.size = QSize(900, 1024);
    XSession x(screen);
    QVERIFY2(x.ok(), qPrintable(x.error()));
    QPoint origin;
    QVERIFY(x.waitForMainWindow(&origin));
    const QPoint square = origin + comparisonSquareCentre;
    QVERIFY(pollUntil([&] { return x.grey(square) == 50; }));
    x.click(origin + descendingOrder);
    QVERIFY(pollUntil([&] { return x.grey(square) == 245; }));
    x.click(origin + ascendingOrder);
    QVERIFY(pollUntil([&] { return x.grey(square) == 50; }));
    QThread::msleep(500); // the read-back after the trial
    QCOMPARE(x.windowCount(QStringLiteral("lightness")), 0);
}

void TestScreenDepth::windowOverAStimulusIsNotAFault()
{
    XSession x;
    QVERIFY2(x.ok(), qPrintable(x.error()));
    QPoint origin;
    QVERIFY(x.waitForMainWindow(&origin));
    const QPoint square = origin + comparisonSquareCentre;
    QVERIFY(pollUntil([&] { return x.grey(square) == 50; }));

    // Another window over the lower right of the comparison stimulus while a trial runs: what
    // is read back there is that window, not what the display made of the stimulus.
    const unsigned long other =
        x.cover(QRect(origin + comparisonImage + QPoint(250, 250), QSize(300, 300)), 90);
    x.click(origin + descendingOrder);
    QVERIFY(pollUntil([&] { return x.grey(square) == 245; }));
    QThread::msleep(500); // the read-back after the trial
    QCOMPARE(x.windowCount(QStringLiteral("lightness")), 0);

    x.uncover(other);
    x.click(origin + ascendingOrder);
    QVERIFY(pollUntil([&] { return x.grey(square) == 50; }));
    QThread::msleep(500);
    QCOMPARE(x.windowCount(QStringLiteral("lightness")), 0);
}

QTEST_GUILESS_MAIN(TestScreenDepth)
#include "tst_screen_depth.moc"
