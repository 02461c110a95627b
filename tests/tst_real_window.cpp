// The built program on a real X screen (Xvfb): started as a user starts it, driven by real key
// presses and clicks, and checked by reading the screen's pixels.

#include "tests/expected_stimulus.h"
#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QFile>
#include <QTest>
#include <QThread>

#include <memory>

using namespace WindowPlaces;

class TestRealWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstTrialIsOnScreenExactly();
    void arrowKeysFromTheStart();
    void typingReplacesTheSelectedValue();
    void presentationOrderByMouse();
    void presentationOrderByKeyboard();
    void liveSurroundChangeThenUp();
    void unreadableFieldShowsAnErrorBox();
    void heldStepButtonShowsOneBoxPerMistake();
    void saveThenEnterStartsTheNextTrial();
    void altCEndsTheProgram();

private:
    [[nodiscard]] QPoint at(QPoint client) const { return m_origin + client; }
    [[nodiscard]] int comparisonSquare() { return m_x->grey(at(comparisonImage + squareCentre)); }
    [[nodiscard]] int testSquare() { return m_x->grey(at(testImage + squareCentre)); }
    [[nodiscard]] bool comparisonShows(int grey)
    {
        return pollUntil([&] { return comparisonSquare() == grey; });
    }
    void replaceFieldText(QPoint field, const QString &text)
    {
        m_x->click(at(field));
        m_x->pressKey("a", "Control_L");
        m_x->typeText(text);
    }

    std::unique_ptr<XSession> m_x;
    QPoint m_origin;
};

void TestRealWindow::init()
{
    m_x = std::make_unique<XSession>();
    QVERIFY2(m_x->ok(), qPrintable(m_x->error()));
    QVERIFY(m_x->waitForMainWindow(&m_origin));
    // The window is mapped before Qt paints it: wait for the first trial's pixels.
    QVERIFY(pollUntil([&] { return testSquare() == 140 && comparisonSquare() == 50; }));
}

void TestRealWindow::cleanup()
{
    m_x.reset();
}

void TestRealWindow::firstTrialIsOnScreenExactly()
{
    const QImage test = m_x->grab(QRect(at(testImage), QSize(400, 400)));
    const QImage comparison = m_x->grab(QRect(at(comparisonImage), QSize(400, 400)));
    // Edges of the square and the pixels just outside them, named for a readable failure.
    for (const int edge : {169, 170, 229, 230}) {
        const bool inside = edge == 170 || edge == 229;
        QCOMPARE(qRed(test.pixel(edge, 200)), inside ? 140 : 50);
        QCOMPARE(qRed(test.pixel(200, edge)), inside ? 140 : 50);
        QCOMPARE(qRed(comparison.pixel(edge, 200)), inside ? 50 : 255);
        QCOMPARE(qRed(comparison.pixel(200, edge)), inside ? 50 : 255);
    }
    COMPARE_IMAGE(test, defaultSquare(50, 140));
    COMPARE_IMAGE(comparison, defaultSquare(255, 50));
}

void TestRealWindow::arrowKeysFromTheStart()
{
    // No click first: the comparison field has the keyboard from the start.
    m_x->pressKey("Up");
    QVERIFY(comparisonShows(51));
    m_x->pressKey("Down");
    m_x->pressKey("Down");
    QVERIFY(comparisonShows(49));
    QCOMPARE(testSquare(), 140);
}

void TestRealWindow::typingReplacesTheSelectedValue()
{
    m_x->typeText(QStringLiteral("3"));
    QVERIFY(comparisonShows(3));
    m_x->typeText(QStringLiteral("0"));
    QVERIFY(comparisonShows(30));
    m_x->typeText(QStringLiteral("0"));
    QVERIFY(comparisonShows(255));
}

void TestRealWindow::presentationOrderByMouse()
{
    m_x->click(at(descendingOrder));
    QVERIFY(comparisonShows(245));
    m_x->pressKey("Up");
    QVERIFY(comparisonShows(246));
    m_x->click(at(ascendingOrder));
    QVERIFY(comparisonShows(50));
}

void TestRealWindow::presentationOrderByKeyboard()
{
    // Shift+Tab from the comparison field: the side field, "次の試行", the close button, then the
    // order group, entered at the order in use, where Space changes nothing.
    for (int i = 0; i < 4; ++i)
        m_x->pressKey("Tab", "Shift_L");
    m_x->pressKey("space");
    m_x->pressKey("Down");
    QVERIFY(comparisonShows(245));
    // The trial handed the keyboard back to the comparison field: ↑ steps, it does not switch back.
    m_x->pressKey("Up");
    QVERIFY(comparisonShows(246));
    // Typed digits reach it too: "246" and a 7 is held to 255.
    m_x->typeText(QStringLiteral("7"));
    QVERIFY(comparisonShows(255));
}

void TestRealWindow::liveSurroundChangeThenUp()
{
    replaceFieldText(comparisonSurroundField, QStringLiteral("128"));
    m_x->click(at(comparisonField));
    m_x->pressKey("Up");
    QVERIFY(comparisonShows(51));
    const QPoint surround = at(comparisonImage + QPoint(10, 10));
    QVERIFY(pollUntil([&] { return m_x->grey(surround) == 128; }));
}

void TestRealWindow::unreadableFieldShowsAnErrorBox()
{
    replaceFieldText(testSquareField, QStringLiteral("abc"));
    m_x->click(at(nextTrialButton));
    QRect box;
    QVERIFY(
        pollUntil([&] { return !(box = m_x->findWindow(QStringLiteral("lightness"))).isNull(); }));
    // The trial stopped after the surround: no square on the test stimulus.
    QVERIFY(pollUntil([&] { return testSquare() == 50; }));

    // Shown is not yet focused: a key pressed before the box has the keyboard goes elsewhere.
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(QStringLiteral("lightness")); }));
    m_x->pressKey("Return");
    QVERIFY(pollUntil([&] { return m_x->findWindow(QStringLiteral("lightness")).isNull(); }));
    // The window has the keyboard back at once, with or without a window manager.
    QPoint origin;
    QVERIFY(m_x->waitForMainWindow(&origin));

    replaceFieldText(testSquareField, QStringLiteral("90"));
    m_x->click(at(nextTrialButton));
    QVERIFY(pollUntil([&] { return testSquare() == 90; }));
    m_x->pressKey("Up");
    QVERIFY(comparisonShows(51));
}

void TestRealWindow::heldStepButtonShowsOneBoxPerMistake()
{
    const QString boxTitle = QStringLiteral("lightness");
    replaceFieldText(comparisonSurroundField, QStringLiteral("a"));
    // Held well past the first repeat: one box, and nothing behind it.
    m_x->pressButton(at(comparisonDownButton));
    QVERIFY(pollUntil([&] { return m_x->windowCount(boxTitle) == 1; }));
    QThread::msleep(1000);
    QCOMPARE(m_x->windowCount(boxTitle), 1);
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(boxTitle); }));
    m_x->pressKey("Return");
    QVERIFY(pollUntil([&] { return m_x->windowCount(boxTitle) == 0; }));
    QThread::msleep(600);
    QCOMPARE(m_x->windowCount(boxTitle), 0);
    m_x->releaseButton();
    QThread::msleep(300);
    QCOMPARE(m_x->windowCount(boxTitle), 0);

    // The window works on once the field is mended.
    replaceFieldText(comparisonSurroundField, QStringLiteral("128"));
    m_x->click(at(comparisonField));
    m_x->pressKey("Up");
    const QPoint surround = at(comparisonImage + QPoint(10, 10));
    QVERIFY(pollUntil([&] { return m_x->grey(surround) == 128; }));
}

void TestRealWindow::saveThenEnterStartsTheNextTrial()
{
    m_x->pressKey("Up");
    QVERIFY(comparisonShows(51));
    m_x->click(at(saveButton));

    QFile saved(m_x->homeFolder() + QStringLiteral("/stimulus.bmp"));
    QVERIFY(pollUntil([&] { return saved.size() == 480054; }));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.read(2), QByteArray("BM"));

    m_x->pressKey("Return");
    QVERIFY(comparisonShows(50));
}

void TestRealWindow::altCEndsTheProgram()
{
    m_x->pressKey("c", "Alt_L");
    QCOMPARE(m_x->waitForExit(), 0);
}

QTEST_GUILESS_MAIN(TestRealWindow)
#include "tst_real_window.moc"
