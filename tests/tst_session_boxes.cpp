// The boxes a session shows over its window, read back from the X screen the moment the server
// maps each one: already painted, its text dark on its light face, never a black rectangle nor
// the window beneath, however long the program takes to come round to painting it.

#include "tests/file_contents.h"
#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QFile>
#include <QHash>
#include <QTest>

#include <memory>

using namespace WindowPlaces;

namespace {

const QString boxTitle = QStringLiteral("lightness");
const QString windowTitle = QStringLiteral("明るさの対比実験（調整法）");
const QString resultsName = QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_beh.tsv");

// Whether a box's pixels on the screen are those of a box that a person can read: mostly its
// light face, with dark text on it.
QString unreadable(const QImage &box)
{
    if (box.isNull() || box.width() < 50 || box.height() < 30)
        return QStringLiteral("no box on the screen");
    QHash<QRgb, int> counts;
    int dark = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const QRgb pixel = box.pixel(x, y);
            ++counts[pixel];
            if (qGray(pixel) < 100)
                ++dark;
        }
    }
    QRgb face = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(face))
            face = it.key();
    const double area = double(box.width()) * box.height();
    if (qGray(face) < 180 || counts.value(face) < area / 2)
        return QStringLiteral("its face is %1 on %2 % of it")
            .arg(QColor(face).name())
            .arg(100 * counts.value(face) / area, 0, 'f', 1);
    if (dark < area / 500)
        return QStringLiteral("no text on it");
    return {};
}

} // namespace

class TestSessionBoxes : public QObject
{
    Q_OBJECT

private slots:
    void everyBoxIsReadableWhereItOpens_data();
    void everyBoxIsReadableWhereItOpens();
};

void TestSessionBoxes::everyBoxIsReadableWhereItOpens_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("the series complete") << "series complete";
    QTest::newRow("a row that cannot be written") << "failed write";
    QTest::newRow("rows kept in the home folder, at the end") << "rows kept";
    QTest::newRow("an observer's screen narrower than the stimuli") << "scale note";
}

void TestSessionBoxes::everyBoxIsReadableWhereItOpens()
{
    QFETCH(QString, box);
    XSession::Screen screens;
    if (box == QStringLiteral("scale note")) {
        // At a scale of 2 the two stimuli take 1648 device pixels; the observer's screen has 1280.
        screens.size = QSize(2560, 1600);
        screens.secondScreen = QSize(1280, 1024);
        screens.scaleFactor = QStringLiteral("2");
    }
    XSession x(screens, false);
    QVERIFY2(x.ok(), qPrintable(x.error()));
    const QString folder = x.homeFolder() + QStringLiteral("/data");
    const QString design = x.homeFolder() + QStringLiteral("/design.tsv");
    QFile file(design);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("condition\ndark\n") > 0);
    file.close();
    QStringList arguments{QStringLiteral("--record"),   folder,
                          QStringLiteral("--observer"), QStringLiteral("P01"),
                          QStringLiteral("--session"),  QStringLiteral("S1")};
    if (box == QStringLiteral("series complete"))
        arguments << QStringLiteral("--design") << design;
    if (box == QStringLiteral("scale note"))
        arguments << QStringLiteral("--observer-screen") << QStringLiteral("1");
    QRect shown;
    QImage firstSight;
    if (box == QStringLiteral("scale note")) {
        // The note opens with the windows, before any of them is painted.
        x.watchForMapping();
        x.startProgram(arguments);
        firstSight = x.grabWhenMapped(boxTitle, &shown);
    } else {
        x.startProgram(arguments);
    }
    QPoint origin;
    QVERIFY(x.waitForMainWindow(&origin));
    const QRect window = x.findWindow(windowTitle);

    if (box == QStringLiteral("failed write") || box == QStringLiteral("rows kept")) {
        // The results file replaced by a copy: no row may go into it any more.
        const QString path = folder + u'/' + resultsName;
        QVERIFY(QFile::copy(path, path + QStringLiteral(".copy")));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(path + QStringLiteral(".copy"), path));
    }
    if (box == QStringLiteral("rows kept")) {
        x.click(origin + nextTrialButton);
        // Return goes where the keyboard is: the box takes it only once it is mapped.
        QVERIFY(pollUntil([&] { return x.hasKeyboard(boxTitle); }));
        x.pressKey("Return");
        QVERIFY(pollUntil([&] { return x.windowCount(boxTitle) == 0; }));
        QVERIFY(pollUntil([&] { return x.hasKeyboard(windowTitle); }));
        x.watchForMapping();
        x.pressKey("c", "Alt_L");
        firstSight = x.grabWhenMapped(boxTitle, &shown);
    } else if (box != QStringLiteral("scale note")) {
        x.watchForMapping();
        x.click(origin + nextTrialButton);
        firstSight = x.grabWhenMapped(boxTitle, &shown);
    }
    QVERIFY2(!firstSight.isNull(), "no box was mapped");
    QVERIFY2(shown.intersects(window), "the box stands over the window");
    const QString why = unreadable(firstSight);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestSessionBoxes)
#include "tst_session_boxes.moc"
