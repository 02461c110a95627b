// The stimuli on screens scaled for high density (QT_SCALE_FACTOR 2 and 1.5, under Xvfb): each
// raster pixel is shown as the same whole number of device pixels (2 and 1), so every screen pixel
// of a stimulus shows one of the grey levels drawn and both squares are exactly alike and centred;
// the controls still answer at their scaled places.

#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QTest>

#include <cmath>
#include <memory>

namespace {

struct Measured
{
    bool onlyDrawnLevels = true;
    QRect square; // device pixels of the square's grey, relative to the stimulus
};

Measured measure(const QImage &stimulus, int surroundGrey, int squareGrey)
{
    Measured result;
    for (int y = 0; y < stimulus.height(); ++y) {
        for (int x = 0; x < stimulus.width(); ++x) {
            const QRgb pixel = stimulus.pixel(x, y);
            const int grey = qRed(pixel);
            if (qGreen(pixel) != grey || qBlue(pixel) != grey ||
                (grey != surroundGrey && grey != squareGrey))
                result.onlyDrawnLevels = false;
            else if (grey == squareGrey)
                result.square |= QRect(x, y, 1, 1);
        }
    }
    return result;
}

} // namespace

class TestHighDensity : public QObject
{
    Q_OBJECT

private slots:
    void stimuliStayExact_data();
    void stimuliStayExact();
};

void TestHighDensity::stimuliStayExact_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("factor"); // device pixels per raster pixel
    QTest::newRow("2") << "2" << 2;
    QTest::newRow("1.5") << "1.5" << 1;
}

void TestHighDensity::stimuliStayExact()
{
    QFETCH(QString, scale);
    QFETCH(int, factor);
    const double s = scale.toDouble();
    XSession::Screen screen;
    screen.size = QSize(2560, 1600);
    screen.scaleFactor = scale;
    XSession x(screen);
    QVERIFY2(x.ok(), qPrintable(x.error()));
    QPoint origin;
    QVERIFY(x.waitForMainWindow(&origin));
    const auto device = [&](QPoint client) {
        return origin + QPoint(int(std::lround(client.x() * s)), int(std::lround(client.y() * s)));
    };
    // The raster, 400 x 400 shown at `factor`, centred in the control of 400 x 400 scaled by s.
    const int side = 400 * factor;
    const int margin = (int(std::lround(400 * s)) - side) / 2;
    const QPoint testCentre = device(WindowPlaces::testSquareCentre);
    const QPoint comparisonCentre = device(WindowPlaces::comparisonSquareCentre);
    QVERIFY(pollUntil([&] { return x.grey(testCentre) == 140 && x.grey(comparisonCentre) == 50; }));

    const struct
    {
        QPoint client;
        int surround, square;
    } stimuli[] = {{WindowPlaces::testImage, 50, 140}, {WindowPlaces::comparisonImage, 255, 50}};
    for (const auto &stimulus : stimuli) {
        const QImage shown =
            x.grab(QRect(device(stimulus.client) + QPoint(margin, margin), QSize(side, side)));
        const Measured m = measure(shown, stimulus.surround, stimulus.square);
        QVERIFY2(m.onlyDrawnLevels, "a screen pixel shows a grey level that was never drawn");
        // Raster columns and rows 170..229, each `factor` device pixels: the same in both.
        QCOMPARE(m.square, QRect(170 * factor, 170 * factor, 60 * factor, 60 * factor));
    }

    // The controls answer at their scaled places: ↑ steps, "次の試行" starts a trial.
    x.pressKey("Up");
    QVERIFY(pollUntil([&] { return x.grey(comparisonCentre) == 51; }));
    x.click(device(WindowPlaces::nextTrialButton));
    QVERIFY(pollUntil([&] { return x.grey(comparisonCentre) == 50; }));
    // The program read its stimuli back after both trials and found them exact: it said nothing.
    QCOMPARE(x.windowCount(QStringLiteral("lightness")), 0);
}

QTEST_GUILESS_MAIN(TestHighDensity)
#include "tst_high_density.moc"
