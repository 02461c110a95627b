// The observer's own screen, with the built program on an Xvfb of two X screens: the list of
// screens; the two stimuli alone, pixel-exact and centred on the observer's screen, at its scale;
// the observer's ↑ stepping the comparison in the window as in its field; a trial started in the
// window reaching the observer; a screen that does not exist refused.

#include "tests/expected_stimulus.h"
#include "tests/file_contents.h"
#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>

using namespace WindowPlaces;

namespace {

const QString viewTitle = QStringLiteral("観察者の画面");

QString viewTitleIn(const QString &language)
{
    return language == QStringLiteral("en") ? QStringLiteral("Observer's screen") : viewTitle;
}

// Where the two stimuli stand on the observer's screen, in its device pixels: side by side, 24
// stimulus pixels apart, centred; each stimulus pixel `factor` device pixels.
struct Placement
{
    QPoint test, comparison;
};

Placement placement(QSize screen, int factor)
{
    const QSize both((400 + 24 + 400) * factor, 400 * factor);
    const QPoint corner((screen.width() - both.width()) / 2, (screen.height() - both.height()) / 2);
    return {corner, corner + QPoint((400 + 24) * factor, 0)};
}

// A stimulus as drawn, each pixel `factor` × `factor` device pixels.
QImage scaled(const QImage &stimulus, int factor)
{
    return stimulus.scaled(stimulus.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

class TestObserverScreen : public QObject
{
    Q_OBJECT

private slots:
    void listsTheScreens();
    void aScreenThatDoesNotExistIsRefused();
    void stimuliAloneAndExact_data();
    void stimuliAloneAndExact();
    void observersKeysStepTheComparison();
    void screenCheckOfTheObserversScreenIsToldToTheExperimenter();
    void aScreenNarrowerThanTheStimuliIsToldToTheExperimenter();
    void theObserverPacesTheSession();
    void confirmationTakesTheStimuliAwayBeforeTheRowIsWritten_data();
    void confirmationTakesTheStimuliAwayBeforeTheRowIsWritten();
    void intervalCountsFromItsBackgroundOnTheScreen();
    void theObserverReadsTheInterfacesLanguage();

private:
    // Starts the program with these arguments on these screens, "%HOME%" standing for its home
    // folder, and waits for both of its windows.
    [[nodiscard]] bool start(const XSession::Screen &screens, const QStringList &arguments);
    // A recorded session from this design that the observer paces, on a second screen of
    // `pacedScreen`, with this interval, in `language` (the program's own choice when empty);
    // waits for the instruction and the observer's keyboard.
    [[nodiscard]] bool startPacedSession(int interval,
                                         const QByteArray &design = "condition\na\nb\n",
                                         const QString &language = {});
    [[nodiscard]] int comparisonSquare() { return m_x->grey(pacedComparison, 1); }
    [[nodiscard]] QString results() const;
    // The recorded rows, each a map of column to cell, once the program has ended.
    [[nodiscard]] QList<QHash<QByteArray, QByteArray>> rows() const;

    static constexpr QSize pacedScreen{1600, 1200};
    static constexpr QPoint pacedComparison{(1600 - 824) / 2 + 424 + 200, (1200 - 400) / 2 + 200};

    std::unique_ptr<XSession> m_x;
    QPoint m_origin;
};

bool TestObserverScreen::start(const XSession::Screen &screens, const QStringList &arguments)
{
    m_x = std::make_unique<XSession>(screens, false);
    QStringList withHome;
    for (const QString &argument : arguments)
        withHome << QString(argument).replace(QStringLiteral("%HOME%"), m_x->homeFolder());
    m_x->startProgram(withHome);
    return m_x->ok() && m_x->waitForMainWindow(&m_origin) &&
           pollUntil([&] { return m_x->windowCount(viewTitle) == 1; });
}

void TestObserverScreen::listsTheScreens()
{
    XSession::Screen screens;
    screens.secondScreen = QSize(1600, 1200);
    m_x = std::make_unique<XSession>(screens, false);
    m_x->startProgram({QStringLiteral("--list-screens")});
    QCOMPARE(m_x->waitForExit(), 0);
    QCOMPARE(QString::fromUtf8(m_x->programOutput()),
             QStringLiteral("0: screen 1280x1024+0+0 倍率 1 色深度 24 ビット 60 Hz\n"
                            "1: screen 1600x1200+0+0 倍率 1 色深度 24 ビット 60 Hz\n"));
}

void TestObserverScreen::aScreenThatDoesNotExistIsRefused()
{
    XSession::Screen screens;
    screens.secondScreen = QSize(1600, 1200);
    m_x = std::make_unique<XSession>(screens, false);
    m_x->startProgram({QStringLiteral("--observer-screen"), QStringLiteral("2")});
    QCOMPARE(m_x->waitForExit(), 2);
    QCOMPARE(m_x->windowId(), 0ul);
    const QString said = QString::fromUtf8(m_x->programOutput());
    QVERIFY2(said.startsWith(QStringLiteral("画面 2 はありません。画面は:\n0: screen 1280x1024")),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("\n1: screen 1600x1200")), qPrintable(said));
}

void TestObserverScreen::stimuliAloneAndExact_data()
{
    QTest::addColumn<QSize>("observerScreen");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("factor");
    QTest::newRow("scale 1") << QSize(1600, 1200) << QString() << 1;
    QTest::newRow("scale 2") << QSize(2560, 1600) << QStringLiteral("2") << 2;
}

void TestObserverScreen::stimuliAloneAndExact()
{
    QFETCH(QSize, observerScreen);
    QFETCH(QString, scale);
    QFETCH(int, factor);
    XSession::Screen screens;
    screens.size = QSize(2560, 1600);
    screens.secondScreen = observerScreen;
    screens.scaleFactor = scale;
    QVERIFY(start(screens, {QStringLiteral("--observer-screen"), QStringLiteral("1"),
                            QStringLiteral("--observer-background"), QStringLiteral("90")}));
    const Placement at = placement(observerScreen, factor);
    const QPoint comparisonCentre = at.comparison + QPoint(200, 200) * factor;
    QVERIFY(pollUntil([&] { return m_x->grey(comparisonCentre, 1) == 50; }));

    // The whole screen: the two stimuli exactly, and the background everywhere else.
    const QImage shown = m_x->grab(QRect(QPoint(), observerScreen), 1);
    COMPARE_IMAGE(shown.copy(QRect(at.test, QSize(400, 400) * factor)),
                  scaled(defaultSquare(50, 140), factor));
    COMPARE_IMAGE(shown.copy(QRect(at.comparison, QSize(400, 400) * factor)),
                  scaled(defaultSquare(255, 50), factor));
    const QRect stimuli(at.test, QSize(824, 400) * factor);
    for (int y = 0; y < shown.height(); y += 7)
        for (int x = 0; x < shown.width(); x += 7)
            if (!stimuli.contains(x, y) ||
                (x >= at.test.x() + 400 * factor && x < at.comparison.x()))
                QCOMPARE(shown.pixel(x, y), qRgb(90, 90, 90));

    // A trial started in the window reaches the observer: the descending start value.
    const qreal s = scale.isEmpty() ? 1 : scale.toDouble();
    m_x->click(m_origin + (QPointF(descendingOrder) * s).toPoint());
    QVERIFY(pollUntil([&] { return m_x->grey(comparisonCentre, 1) == 245; }));
    // The screen check read the observer's screen back and found it exact: nothing was said.
    QThread::msleep(300);
    QCOMPARE(m_x->windowCount(QStringLiteral("lightness")), 0);
}

void TestObserverScreen::observersKeysStepTheComparison()
{
    XSession::Screen screens;
    screens.secondScreen = QSize(1600, 1200);
    QVERIFY(start(screens, {QStringLiteral("--observer-screen"), QStringLiteral("1"),
                            QStringLiteral("--record"), QStringLiteral("%HOME%/data"),
                            QStringLiteral("--observer"), QStringLiteral("P01"),
                            QStringLiteral("--session"), QStringLiteral("S1")}));
    const QPoint viewSquare = placement(QSize(1600, 1200), 1).comparison + QPoint(200, 200);
    const QPoint windowSquare = m_origin + comparisonSquareCentre;
    const auto both = [&](int grey) {
        return pollUntil(
            [&] { return m_x->grey(viewSquare, 1) == grey && m_x->grey(windowSquare) == grey; });
    };
    QVERIFY(both(50));

    // The observer has the keyboard on the view.
    m_x->giveKeyboard(viewTitle);
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(viewTitle); }));
    m_x->pressKey("Up");
    m_x->pressKey("Up");
    QVERIFY(both(52));
    // No other key of the observer's does anything: no trial, no typing.
    m_x->pressKey("Return");
    m_x->pressKey("space");
    m_x->typeText(QStringLiteral("7"));
    QThread::msleep(300);
    QCOMPARE(m_x->grey(viewSquare, 1), 52);
    QCOMPARE(m_x->grey(windowSquare), 52);
    m_x->pressKey("Down");
    QVERIFY(both(51));
    QVERIFY(m_x->hasKeyboard(viewTitle));

    // They went through the comparison field: its change handling, and the recording's counts.
    m_x->sendSignal(SIGTERM);
    QCOMPARE(m_x->waitForExit(), 0);
    const QList<QByteArray> row =
        readFile(m_x->homeFolder() +
                 QStringLiteral("/data/sub-P01_ses-S1_task-lightness_run-1_beh.tsv"))
            .split('\n')
            .value(1)
            .split('\t');
    QCOMPARE(row.value(9), QByteArray("right")); // comparison_position
    QCOMPARE(row.value(10), QByteArray("51"));   // final_value
    QCOMPARE(row.value(13), QByteArray("3"));    // n_changes
    QCOMPARE(row.value(14), QByteArray("1"));    // n_reversals
}

void TestObserverScreen::screenCheckOfTheObserversScreenIsToldToTheExperimenter()
{
    // The experimenter's screen is exact; the observer's shows 16 bits a pixel.
    XSession::Screen screens;
    screens.secondScreen = QSize(1600, 1200);
    screens.secondDepth = 16;
    QVERIFY(start(screens, {QStringLiteral("--observer-screen"), QStringLiteral("1")}));
    const QString boxTitle = QStringLiteral("lightness");
    QVERIFY(pollUntil([&] { return m_x->windowCount(boxTitle) == 1; }));
    QCOMPARE(m_x->windowCount(boxTitle, 0), 1); // in the experimenter's window
    QCOMPARE(m_x->windowCount(boxTitle, 1), 0); // never on the observer's screen
    QVERIFY(m_x->hasKeyboard(QStringLiteral("明るさの対比実験（調整法）")));
    // Said once: another trial says nothing more.
    m_x->click(m_origin + descendingOrder);
    QVERIFY(pollUntil([&] { return m_x->grey(m_origin + comparisonSquareCentre) == 245; }));
    QThread::msleep(300);
    QCOMPARE(m_x->windowCount(boxTitle), 1);
}

void TestObserverScreen::aScreenNarrowerThanTheStimuliIsToldToTheExperimenter()
{
    // At a scale of 2 the two stimuli take 1648 device pixels; the observer's screen has 1280.
    XSession::Screen screens;
    screens.size = QSize(2560, 1600);
    screens.secondScreen = QSize(1280, 1024);
    screens.scaleFactor = QStringLiteral("2");
    QVERIFY(start(screens, {QStringLiteral("--observer-screen"), QStringLiteral("1")}));
    const QString boxTitle = QStringLiteral("lightness");
    QVERIFY(pollUntil([&] { return m_x->windowCount(boxTitle) == 1; }));
    QCOMPARE(m_x->windowCount(boxTitle, 0), 1); // in the experimenter's window, once
    QThread::msleep(300);
    QCOMPARE(m_x->windowCount(boxTitle), 1);
}

void TestObserverScreen::theObserverPacesTheSession()
{
    constexpr int interval = 1500;
    QVERIFY(startPacedSession(interval, "condition\tcomparison_position\n"
                                        "a\tright\nb\tleft\nc\tn/a\nd\tright\n"));
    const QSize screen = pacedScreen;
    const Placement at = placement(screen, 1);
    // What the whole observer's screen holds: the number of pixels of each colour.
    const auto colours = [&] {
        QHash<QRgb, int> count;
        const QImage shown = m_x->grab(QRect(QPoint(), screen), 1);
        for (int y = 0; y < shown.height(); y += 2)
            for (int x = 0; x < shown.width(); x += 2)
                ++count[shown.pixel(x, y) & 0xffffff];
        return count;
    };
    const auto onlyBackground = [&] { return colours().keys() == QList<QRgb>{0x808080}; };
    // A text: black letters, smoothed into the background, and nothing of the stimuli (their
    // white surround and grey-140 square are lighter than anything the letters make).
    const auto showsText = [&] {
        const QHash<QRgb, int> count = colours();
        return count.value(0x000000) > 100 && !count.contains(0x8c8c8c) &&
               !count.contains(0xffffff);
    };
    const auto stimuliAt = [&](bool comparisonLeft, int comparison) {
        const QImage shown = m_x->grab(QRect(QPoint(), screen), 1);
        const QPoint testAt = comparisonLeft ? at.comparison : at.test;
        const QPoint comparisonAt = comparisonLeft ? at.test : at.comparison;
        return shown.copy(QRect(testAt, QSize(400, 400))) == defaultSquare(50, 140) &&
               shown.copy(QRect(comparisonAt, QSize(400, 400))) == defaultSquare(255, comparison);
    };

    // The instruction, with the keyboard on the observer's screen.
    QVERIFY(pollUntil(showsText));
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(viewTitle); }));
    m_x->pressKey("Return");
    QVERIFY(pollUntil([&] { return stimuliAt(false, 50); }));

    // ↑↑, PageUp, Enter: 62, three changes, confirmed. Then the background alone, then row 2.
    m_x->pressKey("Up");
    m_x->pressKey("Up");
    m_x->pressKey("Prior");
    QVERIFY(pollUntil([&] { return stimuliAt(false, 62); }));
    m_x->pressKey("Return");
    QElapsedTimer sinceConfirmed;
    sinceConfirmed.start();
    QVERIFY(pollUntil(onlyBackground, interval - 300));
    QVERIFY(pollUntil([&] { return !onlyBackground(); }, 5000));
    const qint64 bare = sinceConfirmed.elapsed();
    QVERIFY2(bare >= interval - 50, qPrintable(QString::number(bare)));
    // Row 2 puts the comparison on the left, pixel for pixel.
    QVERIFY(pollUntil([&] { return stimuliAt(true, 50); }));
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(viewTitle); }));

    // Enter held down for two seconds confirms this trial only.
    m_x->holdKey("Return", 2000);
    QVERIFY(pollUntil([&] { return stimuliAt(true, 50); })); // row 3 keeps the left
    QThread::msleep(interval + 300);
    QCOMPARE(readFile(results()).count('\n'), 3);
    m_x->pressKey("Return");
    QVERIFY(pollUntil([&] { return stimuliAt(false, 50); }, 5000));
    m_x->pressKey("space");
    // The closing text, and the experimenter's window says the series is complete.
    QVERIFY(pollUntil(showsText, 5000));
    QVERIFY(pollUntil([&] { return m_x->windowCount(QStringLiteral("lightness"), 0) == 1; }));

    m_x->sendSignal(SIGTERM);
    QCOMPARE(m_x->waitForExit(), 0);
    QList<QList<QByteArray>> rows;
    for (const QByteArray &line : readFile(results()).trimmed().split('\n'))
        rows << line.split('\t');
    const QList<QByteArray> header = rows.takeFirst();
    const auto column = [&](int row, const char *name) {
        return rows.value(row).value(header.indexOf(name));
    };
    QCOMPARE(rows.size(), 4);
    QCOMPARE(column(0, "final_value"), QByteArray("62"));
    QCOMPARE(column(0, "n_changes"), QByteArray("3"));
    QCOMPARE(column(0, "n_reversals"), QByteArray("0"));
    const QByteArray positions[] = {"right", "left", "left", "right"};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(column(row, "ended_by"), QByteArray("confirmed"));
        QCOMPARE(column(row, "comparison_position"), positions[row]);
    }
    // Trial 2's times count from its stimuli: after trial 1 ended and the interval passed.
    const QDateTime onset1 =
        QDateTime::fromString(QString::fromLatin1(column(0, "onset")), Qt::ISODateWithMs);
    const QDateTime onset2 =
        QDateTime::fromString(QString::fromLatin1(column(1, "onset")), Qt::ISODateWithMs);
    const double gap = double(onset1.msecsTo(onset2)) / 1000 - column(0, "duration").toDouble();
    QVERIFY2(gap >= (interval - 50) / 1000.0 && gap < 3, qPrintable(QString::number(gap)));
}

bool TestObserverScreen::startPacedSession(int interval, const QByteArray &design,
                                           const QString &language)
{
    XSession::Screen screens;
    screens.secondScreen = pacedScreen;
    m_x = std::make_unique<XSession>(screens, false);
    const QString designFile = m_x->homeFolder() + QStringLiteral("/design.tsv");
    QFile file(designFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(design) != design.size())
        return false;
    file.close();
    QStringList arguments{QStringLiteral("--observer-screen"),
                          QStringLiteral("1"),
                          QStringLiteral("--observer-paced"),
                          QStringLiteral("--inter-trial"),
                          QString::number(interval),
                          QStringLiteral("--design"),
                          designFile,
                          QStringLiteral("--record"),
                          m_x->homeFolder() + QStringLiteral("/data"),
                          QStringLiteral("--observer"),
                          QStringLiteral("P01"),
                          QStringLiteral("--session"),
                          QStringLiteral("S1")};
    if (!language.isEmpty())
        arguments << QStringLiteral("--language") << language;
    m_x->startProgram(arguments);
    // The instruction, on the background where the test stimulus will stand.
    const QPoint testCorner = placement(pacedScreen, 1).test + QPoint(2, 2);
    return m_x->ok() && pollUntil([&] { return m_x->hasKeyboard(viewTitleIn(language)); }) &&
           pollUntil([&] { return m_x->grey(testCorner, 1) == 128; });
}

QString TestObserverScreen::results() const
{
    return m_x->homeFolder() + QStringLiteral("/data/sub-P01_ses-S1_task-lightness_run-1_beh.tsv");
}

QList<QHash<QByteArray, QByteArray>> TestObserverScreen::rows() const
{
    QList<QByteArray> lines = readFile(results()).trimmed().split('\n');
    const QList<QByteArray> header = lines.takeFirst().split('\t');
    QList<QHash<QByteArray, QByteArray>> rows;
    for (const QByteArray &line : std::as_const(lines)) {
        const QList<QByteArray> cells = line.split('\t');
        QHash<QByteArray, QByteArray> row;
        for (qsizetype i = 0; i < header.size(); ++i)
            row.insert(header[i], cells.value(i));
        rows << row;
    }
    return rows;
}

void TestObserverScreen::confirmationTakesTheStimuliAwayBeforeTheRowIsWritten_data()
{
    QTest::addColumn<bool>("signalMeanwhile");
    QTest::newRow("then the row") << false;
    QTest::newRow("a signal before the stimuli have gone") << true;
}

void TestObserverScreen::confirmationTakesTheStimuliAwayBeforeTheRowIsWritten()
{
    QFETCH(bool, signalMeanwhile);
    QVERIFY(startPacedSession(5000));
    m_x->pressKey("Return");
    QVERIFY(pollUntil([&] { return comparisonSquare() == 50; }));
    m_x->pressKey("Up");
    QVERIFY(pollUntil([&] { return comparisonSquare() == 51; }));
    const qint64 header = readFile(results()).size();
    // The match confirmed while the X server takes nothing from the program: the stimuli cannot
    // leave the screen yet, and so the disk is not touched.
    m_x->holdServer();
    m_x->pressKey("Return");
    QThread::msleep(1000);
    const qint64 held = readFile(results()).size();
    if (signalMeanwhile)
        m_x->sendSignal(SIGTERM);
    m_x->releaseServer();
    QCOMPARE(held, header);
    if (!signalMeanwhile) {
        QVERIFY(pollUntil([&] { return comparisonSquare() == 128; }));
        // Then the row, as fixed at the press.
        QVERIFY(pollUntil([&] { return readFile(results()).count('\n') == 2; }));
        m_x->sendSignal(SIGTERM);
    }
    QCOMPARE(m_x->waitForExit(), 0);
    const QList<QHash<QByteArray, QByteArray>> recorded = rows();
    // Once, whichever wrote it; and no second trial ran before the signal.
    QCOMPARE(recorded.size(), 1);
    QCOMPARE(recorded[0].value("final_value"), QByteArray("51"));
    QCOMPARE(recorded[0].value("ended_by"), QByteArray("confirmed"));
    QVERIFY2(recorded[0].value("duration").toDouble() < 1,
             recorded[0].value("duration").constData());
}

void TestObserverScreen::intervalCountsFromItsBackgroundOnTheScreen()
{
    constexpr int interval = 300;
    QVERIFY(startPacedSession(interval));
    m_x->pressKey("Return");
    QVERIFY(pollUntil([&] { return comparisonSquare() == 50; }));
    m_x->pressKey("Up");
    QVERIFY(pollUntil([&] { return comparisonSquare() == 51; }));
    // The background is held back longer than the interval: it must still stand for the whole
    // interval once it is on the screen.
    m_x->holdServer();
    m_x->pressKey("Return");
    QThread::msleep(2 * interval);
    m_x->releaseServer();
    // The background came after the last look that found the old stimuli, and went before the
    // first look that found the new ones: what lies between them bounds it from above.
    QElapsedTimer clock;
    clock.start();
    qint64 lastOld = 0, firstNew = -1;
    bool background = false;
    while (firstNew < 0 && clock.elapsed() < 10000) {
        const qint64 asked = clock.nsecsElapsed();
        const int grey = comparisonSquare();
        if (grey == 51 && !background)
            lastOld = asked;
        background = background || grey == 128;
        if (grey == 50 && background)
            firstNew = clock.nsecsElapsed();
    }
    QVERIFY(background && firstNew > 0);
    const double atMost = double(firstNew - lastOld) / 1e6;
    QVERIFY2(atMost >= interval, qPrintable(QStringLiteral("%1 ms").arg(atMost)));
}

void TestObserverScreen::theObserverReadsTheInterfacesLanguage()
{
    const QHash<QString, QString> instructions{
        {QStringLiteral("ja"),
         QStringLiteral(
             "↑↓ で動く四角の明るさを、もう一方の四角と同じに見えるように合わせてください。"
             "PageUp / PageDown で 10 段ずつ動きます。合ったら Enter を押してください。"
             "Enter で始めます。")},
        {QStringLiteral("en"),
         QStringLiteral("With ↑↓, adjust the square that moves until it looks as light as the "
                        "other square. PageUp / PageDown move it by 10 steps. When they match, "
                        "press Enter. Press Enter to begin.")}};
    const QRect screen(QPoint(), pacedScreen);
    QHash<QString, QImage> instructionShown;
    QHash<QString, QImage> closingShown;
    for (const QString &language : {QStringLiteral("ja"), QStringLiteral("en")}) {
        QVERIFY(startPacedSession(0, "condition\na\n", language));
        // Black letters on the background, and nothing else.
        const auto showsText = [&](QImage *shown) {
            *shown = m_x->grab(screen, 1);
            int black = 0;
            for (int y = 0; y < shown->height(); y += 2)
                for (int x = 0; x < shown->width(); x += 2)
                    black += (shown->pixel(x, y) & 0xffffff) == 0;
            return black > 100;
        };
        QVERIFY(pollUntil([&] { return showsText(&instructionShown[language]); }));
        m_x->pressKey("Return");
        QVERIFY(pollUntil([&] { return comparisonSquare() == 50; }));
        m_x->pressKey("Return");
        QVERIFY(pollUntil([&] { return showsText(&closingShown[language]); }, 5000));
        m_x->sendSignal(SIGTERM);
        QCOMPARE(m_x->waitForExit(), 0);
        const QJsonObject sidecar =
            QJsonDocument::fromJson(readFile(QString(results()).replace(QStringLiteral(".tsv"),
                                                                        QStringLiteral(".json"))))
                .object();
        QCOMPARE(sidecar.value(QStringLiteral("InterfaceLanguage")).toString(), language);
        QCOMPARE(sidecar.value(QStringLiteral("Instructions")).toString(),
                 instructions.value(language));
        QCOMPARE(rows().value(0).value("ended_by"), QByteArray("confirmed"));
    }
    // Another text in each language: the letters stand elsewhere.
    QVERIFY(instructionShown[QStringLiteral("ja")] != instructionShown[QStringLiteral("en")]);
    QVERIFY(closingShown[QStringLiteral("ja")] != closingShown[QStringLiteral("en")]);
    QVERIFY(instructionShown[QStringLiteral("en")] != closingShown[QStringLiteral("en")]);
}

QTEST_GUILESS_MAIN(TestObserverScreen)
#include "tst_observer_screen.moc"
