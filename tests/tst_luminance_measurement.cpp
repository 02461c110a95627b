// Measuring the screen with the built program on an Xvfb: the whole measured screen at each level
// read back, readings typed into the measuring window, a wrong reading refused, "戻る" measuring a
// level again, the table on the disk after every reading, the window over the grey on the
// experimenter's own screen, an existing table replaced only when the experimenter says so, a
// killed measurement leaving a whole table, a path that cannot be written said before the first
// level and a reading that could not be written ending with status 1; and a table given with
// --luminance checked before the window opens, and kept in a recording's sidecar.

#include "tests/file_contents.h"
#include "tests/x_session.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>

namespace {

const QString dialogTitle = QStringLiteral("輝度の測定");
const QString greyTitle = QStringLiteral("輝度の測定: 画面");
const QString boxTitle = QStringLiteral("lightness");
const QSize observerScreen(800, 600);

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray table(const QList<QByteArray> &rows)
{
    QByteArray text = "grey_level\tluminance\n";
    for (const QByteArray &row : rows)
        text += row + '\n';
    return text;
}

} // namespace

class TestLuminanceMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void measuresTheObserversScreen();
    void onTheExperimentersOwnScreen();
    void anExistingTableIsReplacedOnlyWhenAsked();
    void aKilledMeasurementLeavesAWholeTable();
    void aPathThatCannotBeWrittenIsSaidBeforeTheFirstLevel();
    void aReadingThatCouldNotBeWrittenEndsWithAStatus();
    void aLuminanceTableIsCheckedBeforeTheWindow();
    void inEnglish();

private:
    // Starts a measurement into FILE in the home folder with these further arguments, and waits
    // for the measuring window to hold the keyboard.
    [[nodiscard]] bool start(const XSession::Screen &screens, const QStringList &arguments,
                             bool waitForWindow = true);
    // Whether every pixel of X screen `screen` shows this grey.
    [[nodiscard]] bool wholeScreenIs(int grey, int screen, QSize size);
    void read(const QString &reading);

    std::unique_ptr<XSession> m_x;
    QString m_file;
};

bool TestLuminanceMeasurement::start(const XSession::Screen &screens, const QStringList &arguments,
                                     bool waitForWindow)
{
    m_x = std::make_unique<XSession>(screens, false);
    m_file = m_x->homeFolder() + QStringLiteral("/screen.tsv");
    m_x->startProgram(QStringList{QStringLiteral("--measure-luminance"), m_file} + arguments);
    return m_x->ok() &&
           (!waitForWindow || pollUntil([&] { return m_x->hasKeyboard(dialogTitle); }));
}

bool TestLuminanceMeasurement::wholeScreenIs(int grey, int screen, QSize size)
{
    const QImage shown = m_x->grab(QRect(QPoint(), size), screen);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != qRgb(grey, grey, grey))
                return false;
    return !shown.isNull();
}

void TestLuminanceMeasurement::read(const QString &reading)
{
    m_x->typeText(reading);
    m_x->pressKey("Return");
}

void TestLuminanceMeasurement::measuresTheObserversScreen()
{
    XSession::Screen screens;
    screens.secondScreen = observerScreen;
    QVERIFY(start(screens, {QStringLiteral("--observer-screen"), QStringLiteral("1"),
                            QStringLiteral("--levels"), QStringLiteral("3")}));
    const auto shows = [&](int grey) {
        return pollUntil([&] { return wholeScreenIs(grey, 1, observerScreen); });
    };
    QVERIFY(shows(0));
    // The window in a corner of the experimenter's screen, nothing of it on the observer's.
    QCOMPARE(m_x->windowCount(dialogTitle, 0), 1);
    QCOMPARE(m_x->windowCount(greyTitle, 1), 1);
    QVERIFY(m_x->findWindow(dialogTitle).topLeft().manhattanLength() < 100);

    read(QStringLiteral("0.5"));
    QVERIFY(shows(128));
    QCOMPARE(readFile(m_file), table({"0\t0.5"}));

    // Refused: the level stays, the file is as it was.
    read(QStringLiteral("12,5"));
    QThread::msleep(300);
    QVERIFY(wholeScreenIs(128, 1, observerScreen));
    QCOMPARE(readFile(m_file), table({"0\t0.5"}));

    // "戻る": black again, measured again; the keyboard stays in the field.
    m_x->pressKey("b", "Alt_L");
    QVERIFY(shows(0));
    read(QStringLiteral("0.25"));
    QVERIFY(shows(128));
    QCOMPARE(readFile(m_file), table({"0\t0.25"}));
    read(QStringLiteral("40"));
    QVERIFY(shows(255));
    QCOMPARE(readFile(m_file), table({"0\t0.25", "128\t40"}));
    read(QStringLiteral("120.75"));
    QVERIFY(pollUntil([&] { return m_x->windowCount(greyTitle) == 0; }));
    QCOMPARE(readFile(m_file), table({"0\t0.25", "128\t40", "255\t120.75"}));

    const QJsonObject sidecar =
        QJsonDocument::fromJson(readFile(m_x->homeFolder() + QStringLiteral("/screen.json")))
            .object();
    const QJsonObject screen = sidecar.value(QStringLiteral("Screen")).toObject();
    QCOMPARE(screen.value(QStringLiteral("Width")).toInt(), observerScreen.width());
    QCOMPARE(screen.value(QStringLiteral("Height")).toInt(), observerScreen.height());
    QCOMPARE(sidecar.value(QStringLiteral("Levels")).toInt(), 3);

    m_x->pressKey("c", "Alt_L"); // 閉じる
    QCOMPARE(m_x->waitForExit(), 0);
}

void TestLuminanceMeasurement::onTheExperimentersOwnScreen()
{
    const QSize size(1280, 1024);
    QVERIFY(start(XSession::Screen(), {QStringLiteral("--levels"), QStringLiteral("2")}));
    const QPoint centre(size.width() / 2, size.height() / 2);
    QVERIFY(pollUntil([&] { return m_x->grey(centre) == 0; }));
    // The window stands over the grey in the top-left corner, away from the centre.
    const QRect window = m_x->findWindow(dialogTitle);
    QVERIFY(!window.contains(centre));
    QVERIFY(window.right() < centre.x() && window.bottom() < centre.y());
    const QPoint inWindow = window.topLeft() + QPoint(3, 3);
    QVERIFY(pollUntil([&] { return m_x->grey(inWindow) > 0; }));

    read(QStringLiteral("0.5"));
    QVERIFY(pollUntil([&] { return m_x->grey(centre) == 255; }));
    QVERIFY(m_x->grey(inWindow) != 255);
    QVERIFY(m_x->hasKeyboard(dialogTitle));

    // Closed before the last level: the level measured stays in the file.
    m_x->pressKey("c", "Alt_L");
    QCOMPARE(m_x->waitForExit(), 0);
    QCOMPARE(readFile(m_file), table({"0\t0.5"}));
}

void TestLuminanceMeasurement::anExistingTableIsReplacedOnlyWhenAsked()
{
    XSession::Screen screens;
    screens.size = observerScreen;
    m_x = std::make_unique<XSession>(screens, false);
    const QString file = m_x->homeFolder() + QStringLiteral("/screen.tsv");
    writeFile(file, table({"0\t1", "255\t99"}));
    const QStringList arguments{QStringLiteral("--measure-luminance"), file,
                                QStringLiteral("--levels"), QStringLiteral("2")};

    // Enter keeps the earlier table: nothing is measured.
    m_x->startProgram(arguments);
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(boxTitle); }));
    QCOMPARE(m_x->windowCount(dialogTitle), 0);
    m_x->pressKey("Return");
    QCOMPARE(m_x->waitForExit(), 1);
    QCOMPARE(readFile(file), table({"0\t1", "255\t99"}));
    QVERIFY(m_x->programOutput().contains(file.toLocal8Bit()));

    // Told to replace it, the first reading does.
    m_x->startProgram(arguments);
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(boxTitle); }));
    m_x->pressKey("o", "Alt_L");
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(dialogTitle); }));
    QCOMPARE(readFile(file), table({"0\t1", "255\t99"}));
    read(QStringLiteral("2"));
    QVERIFY(pollUntil([&] { return readFile(file) == table({"0\t2"}); }));
}

void TestLuminanceMeasurement::aKilledMeasurementLeavesAWholeTable()
{
    XSession::Screen screens;
    screens.size = observerScreen;
    QVERIFY(start(screens, {}));
    QList<QByteArray> rows;
    for (int level = 0; level < 6; ++level) {
        const QByteArray reading = QByteArray::number(level * 3 + 0.5);
        rows << QByteArray::number(level * 15) + '\t' + reading;
        read(QString::fromLatin1(reading));
        if (level < 5)
            QVERIFY(pollUntil([&] { return readFile(m_file) == table(rows); }));
    }
    // Killed as the last reading is being stored: the table is the one before it or the one
    // with it, whole either way, and so is its sidecar.
    m_x->sendSignal(SIGKILL);
    QCOMPARE(m_x->waitForExit(), -1);
    const QByteArray left = readFile(m_file);
    QVERIFY2(left == table(rows) || left == table(rows.mid(0, 5)), left.constData());
    QJsonParseError error;
    QJsonDocument::fromJson(readFile(m_x->homeFolder() + QStringLiteral("/screen.json")), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

void TestLuminanceMeasurement::aPathThatCannotBeWrittenIsSaidBeforeTheFirstLevel()
{
    XSession::Screen screens;
    screens.size = observerScreen;
    m_x = std::make_unique<XSession>(screens, false);
    const QString file = m_x->homeFolder() + QStringLiteral("/missing/screen.tsv");
    m_x->startProgram({QStringLiteral("--measure-luminance"), file});
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(boxTitle); }));
    QCOMPARE(m_x->windowCount(dialogTitle), 0);
    QCOMPARE(m_x->windowCount(greyTitle), 0);
    m_x->pressKey("Return");
    QCOMPARE(m_x->waitForExit(), 1);
    QVERIFY2(m_x->programOutput().contains(file.toLocal8Bit()), m_x->programOutput().constData());
}

void TestLuminanceMeasurement::aReadingThatCouldNotBeWrittenEndsWithAStatus()
{
    XSession::Screen screens;
    screens.size = observerScreen;
    m_x = std::make_unique<XSession>(screens, false);
    const QString folder = m_x->homeFolder() + QStringLiteral("/measured");
    const QString file = folder + QStringLiteral("/screen.tsv");
    QVERIFY(QDir().mkpath(folder));
    m_x->startProgram({QStringLiteral("--measure-luminance"), file});
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(dialogTitle); }));
    read(QStringLiteral("0.5"));
    QVERIFY(pollUntil([&] { return readFile(file) == table({"0\t0.5"}); }));
    // The folder goes away: the second reading cannot be written, and the measurement, closed,
    // ends with a status that says so.
    QVERIFY(QDir().rename(folder, folder + QStringLiteral("-moved")));
    read(QStringLiteral("1"));
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(boxTitle); }));
    m_x->pressKey("Return");
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(dialogTitle); }));
    m_x->pressKey("c", "Alt_L");
    QCOMPARE(m_x->waitForExit(), 1);
}

void TestLuminanceMeasurement::aLuminanceTableIsCheckedBeforeTheWindow()
{
    m_x = std::make_unique<XSession>(XSession::Screen(), false);
    const QString file = m_x->homeFolder() + QStringLiteral("/screen.tsv");
    writeFile(file, table({"0\t0.5", "128\t40", "200\t39.9", "255\t100"}));
    m_x->startProgram({QStringLiteral("--luminance"), file});
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(boxTitle); }));
    QCOMPARE(m_x->windowId(), 0ul);
    m_x->pressKey("Return");
    QCOMPARE(m_x->waitForExit(), 2);
    const QString said = QString::fromLocal8Bit(m_x->programOutput());
    QVERIFY2(
        said.contains(QStringLiteral("輝度表 %1 の 4 行目、2 列目（luminance）: 輝度が前の行の "
                                     "40 より小さくなっています")
                          .arg(file)),
        qPrintable(said));

    // A good table opens the window; a recording's sidecar keeps it.
    writeFile(file, table({"0\t0.5", "255\t100"}));
    const QString data = m_x->homeFolder() + QStringLiteral("/data");
    m_x->startProgram({QStringLiteral("--luminance"), file, QStringLiteral("--record"), data,
                       QStringLiteral("--observer"), QStringLiteral("P01"),
                       QStringLiteral("--session"), QStringLiteral("S1")});
    QPoint origin;
    QVERIFY(m_x->waitForMainWindow(&origin));
    m_x->sendSignal(SIGTERM);
    QCOMPARE(m_x->waitForExit(), 0);
    const QJsonObject kept =
        QJsonDocument::fromJson(
            readFile(data + QStringLiteral("/sub-P01_ses-S1_task-lightness_run-1_beh.json")))
            .object()
            .value(QStringLiteral("LuminanceTable"))
            .toObject();
    QCOMPARE(kept.value(QStringLiteral("File")).toString(), QStringLiteral("screen.tsv"));
    QCOMPARE(kept.value(QStringLiteral("Pairs")).toArray().size(), 2);
}

void TestLuminanceMeasurement::inEnglish()
{
    m_x = std::make_unique<XSession>(XSession::Screen(), false);
    m_file = m_x->homeFolder() + QStringLiteral("/screen.tsv");
    m_x->startProgram({QStringLiteral("--language"), QStringLiteral("en"),
                       QStringLiteral("--measure-luminance"), m_file, QStringLiteral("--levels"),
                       QStringLiteral("2")});
    const QString englishDialog = QStringLiteral("Measuring luminance");
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(englishDialog); }));
    QCOMPARE(m_x->windowCount(QStringLiteral("Measuring luminance: screen")), 1);
    QCOMPARE(m_x->windowCount(dialogTitle), 0);
    const QPoint centre(640, 512);
    QVERIFY(pollUntil([&] { return m_x->grey(centre) == 0; }));
    read(QStringLiteral("0.5"));
    QVERIFY(pollUntil([&] { return m_x->grey(centre) == 255; }));
    // "&Back" and "&Close" keep the keys of "戻る(&B)" and "閉じる(&C)".
    m_x->pressKey("b", "Alt_L");
    QVERIFY(pollUntil([&] { return m_x->grey(centre) == 0; }));
    read(QStringLiteral("0.25"));
    QVERIFY(pollUntil([&] { return m_x->grey(centre) == 255; }));
    read(QStringLiteral("120.75"));
    // The table is the same in every language.
    QVERIFY(pollUntil([&] { return readFile(m_file) == table({"0\t0.25", "255\t120.75"}); }));
    m_x->pressKey("c", "Alt_L");
    QCOMPARE(m_x->waitForExit(), 0);
}

QTEST_GUILESS_MAIN(TestLuminanceMeasurement)
#include "tst_luminance_measurement.moc"
