// The Windows build's program under Wine, on an X screen of its own, side by side with the Linux
// build: the same stimuli on the screen, the same steps, the same saved file byte for byte, the
// same recorded rows apart from times and the same session's pictures, the same group report, the
// same help; and, on a second monitor, a session the observer paces and a measurement of the
// screen's luminance. Not part of the suite: it needs the Windows build, which
// scripts/windows.sh --test makes and names in LIGHTNESS_WINDOWS_PROGRAM.

#include "tests/expected_stimulus.h"
#include "tests/file_contents.h"
#include "tests/svg_marks.h"
#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace WindowPlaces;

namespace {

enum class Build { Linux, Windows };

const QString wrapper = QStringLiteral(LIGHTNESS_SOURCE_DIR "/tests/under_wine.sh");
const QString windowTitle = QStringLiteral("明るさの対比実験（調整法）");
const QString viewTitle = QStringLiteral("観察者の画面");
const QString measurementTitle = QStringLiteral("輝度の測定");
const QString greyTitle = QStringLiteral("輝度の測定: 画面");

// Two monitors side by side, as Wine sees them: the experimenter's, and the observer's right of it.
constexpr QSize firstMonitor(1280, 1024);
constexpr QRect secondMonitor(QPoint(1280, 0), QSize(1600, 1200));

XSession::Screen twoMonitors()
{
    XSession::Screen screens;
    screens.size = firstMonitor;
    screens.secondScreen = secondMonitor.size();
    screens.secondMonitor = true;
    return screens;
}

QStringList recording(const QString &folder)
{
    return {QStringLiteral("--record"),   folder,
            QStringLiteral("--observer"), QStringLiteral("P01"),
            QStringLiteral("--session"),  QStringLiteral("S1")};
}

// Two pictures that say the same figures: the same marks at the same places in the SVGs, read by
// an independent reader (svg_marks.py), and in the PNGs the same pixels where the marks stand. The
// columns are as wide as their labels, which Windows' GDI measures in whole pixels a glyph and
// Linux's FreeType in fractions: so the frame may be a few pixels narrower or wider, and each
// mark stands at the same fraction of its width. Their text may differ, drawn in another font,
// but it is there.
void samePictures(const QString &linuxSvg, const QString &windowsSvg)
{
    const SvgPicture onLinux = readSvgMarks(linuxSvg), onWindows = readSvgMarks(windowsSvg);
    QVERIFY2(onLinux.error.isEmpty(), qPrintable(onLinux.error));
    QVERIFY2(onWindows.error.isEmpty(), qPrintable(onWindows.error));
    QCOMPARE(onWindows.size.height(), onLinux.size.height());
    QCOMPARE(onWindows.frame.top(), onLinux.frame.top());
    QCOMPARE(onWindows.frame.height(), onLinux.frame.height());
    QCOMPARE(onWindows.frame.left(), onLinux.frame.left());
    // Nothing else is wider or narrower than the columns.
    QCOMPARE(onWindows.size.width() - onWindows.frame.width(),
             onLinux.size.width() - onLinux.frame.width());
    // How far apart two marks stand across: in the frame, each at a fraction of its frame's width;
    // a legend's sample, right of the frame, each so far from its frame's edge.
    const auto apart = [&](const SvgMark &atWindows, const SvgMark &atLinux) {
        const QRectF &windowsFrame = onWindows.frame, &linuxFrame = onLinux.frame;
        if (atLinux.centre.x() > linuxFrame.right())
            return (atWindows.centre.x() - windowsFrame.right()) -
                   (atLinux.centre.x() - linuxFrame.right());
        return ((atWindows.centre.x() - windowsFrame.left()) / windowsFrame.width() -
                (atLinux.centre.x() - linuxFrame.left()) / linuxFrame.width()) *
               windowsFrame.width();
    };
    QVERIFY(!onLinux.marks.isEmpty());
    QCOMPARE(onWindows.marks.size(), onLinux.marks.size());
    for (qsizetype i = 0; i < onLinux.marks.size(); ++i) {
        const SvgMark &atWindows = onWindows.marks[i], &atLinux = onLinux.marks[i];
        QCOMPARE(atWindows.shape, atLinux.shape);
        QCOMPARE(atWindows.fill, atLinux.fill);
        QVERIFY2(qAbs(atWindows.centre.y() - atLinux.centre.y()) < 0.01 &&
                     qAbs(apart(atWindows, atLinux)) < 0.01,
                 qPrintable(QStringLiteral("mark %1 at %2, %3 on Windows, %4, %5 on Linux")
                                .arg(i)
                                .arg(atWindows.centre.x())
                                .arg(atWindows.centre.y())
                                .arg(atLinux.centre.x())
                                .arg(atLinux.centre.y())));
    }
    const QImage onLinuxPng(linuxSvg.chopped(4) + QStringLiteral(".png"));
    const QImage onWindowsPng(windowsSvg.chopped(4) + QStringLiteral(".png"));
    QVERIFY(!onLinuxPng.isNull());
    QCOMPARE(QSizeF(onLinuxPng.size()), onLinux.size);
    QCOMPARE(QSizeF(onWindowsPng.size()), onWindows.size);
    // A mark may stand on another (a PSE on the one series' mean): its own colour is then hidden.
    int seen = 0;
    for (qsizetype i = 0; i < onLinux.marks.size(); ++i) {
        const QPoint onLinuxAt = onLinux.marks[i].centre.toPoint();
        const QPoint onWindowsAt = onWindows.marks[i].centre.toPoint();
        seen += onLinuxPng.pixelColor(onLinuxAt) == onLinux.marks[i].fill;
        QVERIFY2(onWindowsPng.pixelColor(onWindowsAt) == onLinuxPng.pixelColor(onLinuxAt),
                 qPrintable(QStringLiteral("mark %1: %2 on Windows, %3 on Linux")
                                .arg(i)
                                .arg(onWindowsPng.pixelColor(onWindowsAt).name(),
                                     onLinuxPng.pixelColor(onLinuxAt).name())));
    }
    QVERIFY(seen > onLinux.marks.size() / 2);
    // The title above the frame, in whatever font: dark pixels there in both.
    const auto inkAboveTheFrame = [&](const QImage &png) {
        int dark = 0;
        for (int y = 0; y < int(onLinux.frame.top()) - 2; ++y)
            for (int x = 0; x < png.width(); ++x)
                dark += qGray(png.pixel(x, y)) < 128;
        return dark;
    };
    QVERIFY2(inkAboveTheFrame(onLinuxPng) > 50, "no title on Linux");
    QVERIFY2(inkAboveTheFrame(onWindowsPng) > 50, "no title on Windows");
}

// Where each build saves by default: the home folder on Linux, c:\ on Windows.
QString defaultSavePath(const XSession &session, Build build)
{
    return build == Build::Linux
               ? session.homeFolder() + QStringLiteral("/stimulus.bmp")
               : qEnvironmentVariable("WINEPREFIX") + QStringLiteral("/drive_c/stimulus.bmp");
}

} // namespace

class TestUnderWine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stimuliAreOnScreenExactlyAndArrowsStep();
    void saveWritesTheLinuxBuildsFile();
    void recordingWritesTheLinuxBuildsRows();
    void endOfSessionWritesTheRunningTrial();
    void groupReportIsTheLinuxBuilds();
    void observerPacesOnASecondMonitor();
    void measuresTheLuminanceOfTheScreen();
    void helpIsPrinted();

private:
    // The build's program on a fresh X screen, its window shown with the first trial drawn.
    [[nodiscard]] std::unique_ptr<XSession> start(Build build, const QStringList &arguments = {})
    {
        auto session = onScreen(build, XSession::Screen());
        session->startProgram(arguments);
        // Wine gives its windows the keyboard only through a window manager, and there is none:
        // the test gives it, as a click would.
        if (build == Build::Windows &&
            pollUntil([&] { return !session->findWindow(windowTitle).isNull(); }, 120000))
            session->giveKeyboard(windowTitle);
        if (!session->ok() || !session->waitForMainWindow(&m_origin, 120000) ||
            !pollUntil([&] { return session->grey(m_origin + comparisonSquareCentre) == 50; }))
            return nullptr;
        return session;
    }
    // An X server of these screens, where startProgram() starts this build's program.
    [[nodiscard]] static std::unique_ptr<XSession> onScreen(Build build,
                                                            const XSession::Screen &screens)
    {
        if (build == Build::Windows) {
            // Wine's server keeps the monitors it found when it started for every program after:
            // one left by the last screen would show the program that screen's monitors.
            QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-k")});
            QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-w")});
            qputenv("LIGHTNESS_PROGRAM", wrapper.toLocal8Bit());
        } else
            qunsetenv("LIGHTNESS_PROGRAM");
        return std::make_unique<XSession>(screens, false);
    }
    // Gives the keyboard to the window with this title, unless it has it: no window manager
    // does it for Wine.
    static bool keyboardTo(XSession &session, const QString &title)
    {
        return pollUntil(
            [&] {
                if (!session.hasKeyboard(title))
                    session.giveKeyboard(title);
                return session.hasKeyboard(title);
            },
            60000);
    }
    [[nodiscard]] bool comparisonShows(XSession &session, int grey)
    {
        return pollUntil([&] { return session.grey(m_origin + comparisonSquareCentre) == grey; });
    }
    // The same keys and clicks for both builds: a few steps, another test square, another order.
    void playTheSameTrials(XSession &session)
    {
        for (const char *key : {"Up", "Up", "Up", "Down"})
            session.pressKey(key);
        QVERIFY(comparisonShows(session, 52));
        session.click(m_origin + testSquareField);
        session.pressKey("a", "Control_L");
        session.typeText(QStringLiteral("90"));
        session.click(m_origin + nextTrialButton);
        QVERIFY(pollUntil([&] { return session.grey(m_origin + testSquareCentre) == 90; }));
        session.pressKey("Down");
        QVERIFY(comparisonShows(session, 49));
        session.click(m_origin + descendingOrder);
        QVERIFY(comparisonShows(session, 245));
        session.pressKey("Up");
        QVERIFY(comparisonShows(session, 246));
    }

    QPoint m_origin;
};

void TestUnderWine::initTestCase()
{
    QVERIFY2(QFile::exists(qEnvironmentVariable("LIGHTNESS_WINDOWS_PROGRAM")),
             "LIGHTNESS_WINDOWS_PROGRAM names no Windows build");
    QVERIFY2(!qEnvironmentVariable("WINEPREFIX").isEmpty(), "WINEPREFIX is not set");
}

void TestUnderWine::stimuliAreOnScreenExactlyAndArrowsStep()
{
    const std::unique_ptr<XSession> session = start(Build::Windows);
    QVERIFY(session);
    COMPARE_IMAGE(session->grab(QRect(m_origin + testImage, QSize(400, 400))),
                  defaultSquare(50, 140));
    COMPARE_IMAGE(session->grab(QRect(m_origin + comparisonImage, QSize(400, 400))),
                  defaultSquare(255, 50));
    // The comparison field has the keyboard from the start.
    session->pressKey("Up");
    QVERIFY(comparisonShows(*session, 51));
    session->pressKey("Down");
    session->pressKey("Down");
    QVERIFY(comparisonShows(*session, 49));
    COMPARE_IMAGE(session->grab(QRect(m_origin + comparisonImage, QSize(400, 400))),
                  defaultSquare(255, 49));
    COMPARE_IMAGE(session->grab(QRect(m_origin + testImage, QSize(400, 400))),
                  defaultSquare(50, 140));
}

void TestUnderWine::saveWritesTheLinuxBuildsFile()
{
    QByteArray saved[2];
    for (const Build build : {Build::Linux, Build::Windows}) {
        const std::unique_ptr<XSession> session = start(build);
        QVERIFY(session);
        const QString path = defaultSavePath(*session, build);
        QFile::remove(path);
        playTheSameTrials(*session);
        session->click(m_origin + saveButton);
        QVERIFY(pollUntil([&] { return QFileInfo(path).size() == 480054; }));
        saved[int(build)] = readFile(path);
        QFile::remove(path);
    }
    QCOMPARE(saved[1].size(), 480054);
    QVERIFY(saved[0] == saved[1]);
}

void TestUnderWine::recordingWritesTheLinuxBuildsRows()
{
    QByteArray rows[2], summaries[2];
    QTemporaryDir folders[2];
    for (const Build build : {Build::Linux, Build::Windows}) {
        const QTemporaryDir &folder = folders[int(build)];
        QVERIFY(folder.isValid());
        const std::unique_ptr<XSession> session = start(build, recording(folder.path()));
        QVERIFY(session);
        playTheSameTrials(*session);
        session->pressKey("c", "Alt_L");
        QCOMPARE(session->waitForExit(30000), 0);
        rows[int(build)] = withoutTimes(readFile(
            folder.filePath(QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_beh.tsv"))));
        summaries[int(build)] = readFile(
            folder.filePath(QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_summary.tsv")));
    }
    QCOMPARE(rows[0].count('\n'), 4); // the header and three trials
    QCOMPARE(rows[1], rows[0]);
    QVERIFY(summaries[0].count('\n') >= 2);
    QCOMPARE(summaries[1], summaries[0]);
    const QString picture = QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_summary.svg");
    samePictures(folders[0].filePath(picture), folders[1].filePath(picture));
}

void TestUnderWine::endOfSessionWritesTheRunningTrial()
{
    // What Windows sends every program when the user logs off; Wine's own wineboot sends it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::unique_ptr<XSession> session = start(
        Build::Windows, {QStringLiteral("--record"), folder.path(), QStringLiteral("--observer"),
                         QStringLiteral("P01"), QStringLiteral("--session"), QStringLiteral("S1")});
    QVERIFY(session);
    session->pressKey("Up");
    QVERIFY(comparisonShows(*session, 51));
    QProcess wineboot;
    wineboot.start(QStringLiteral("wineboot"), {QStringLiteral("--end-session")});
    QVERIFY(wineboot.waitForFinished(60000));
    // Wine ends what is left of the program once the session has ended: its exit code is Wine's.
    (void)session->waitForExit(30000);
    const QList<QByteArray> lines =
        readFile(folder.filePath(QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_beh.tsv")))
            .split('\n');
    QCOMPARE(lines.size(), 3); // the header, one trial, and the end of the last line
    QVERIFY2(lines[1].endsWith("\tsignal"), lines[1].constData());
    QVERIFY2(lines[1].contains("\t51\t"), lines[1].constData());
}

void TestUnderWine::groupReportIsTheLinuxBuilds()
{
    // The recorded sessions the Linux build's tests report on (tests/report_fixtures), without a
    // display: the Windows build draws its pictures on Qt's offscreen platform, as Linux's does.
    const QString fixtures = QStringLiteral(LIGHTNESS_SOURCE_DIR "/tests/report_fixtures");
    QTemporaryDir out[2];
    for (const Build build : {Build::Linux, Build::Windows}) {
        QVERIFY(out[int(build)].isValid());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(environment);
        program.start(build == Build::Linux ? QStringLiteral(LIGHTNESS_EXECUTABLE) : wrapper,
                      {QStringLiteral("--report"), fixtures, QStringLiteral("--out"),
                       out[int(build)].path()});
        QVERIFY(program.waitForFinished(120000));
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    }
    for (const QString &name :
         {QStringLiteral("group_summary.tsv"), QStringLiteral("group_summary.json")}) {
        const QByteArray onLinux = readFile(out[0].filePath(name));
        QVERIFY2(!onLinux.isEmpty(), qPrintable(name));
        QVERIFY2(readFile(out[1].filePath(name)) == onLinux, qPrintable(name));
    }
    samePictures(out[0].filePath(QStringLiteral("group_summary.svg")),
                 out[1].filePath(QStringLiteral("group_summary.svg")));
}

void TestUnderWine::observerPacesOnASecondMonitor()
{
    // Wine shows no second X screen, only a second monitor of one: the observer's, right of the
    // experimenter's.
    const std::unique_ptr<XSession> session = onScreen(Build::Windows, twoMonitors());
    QVERIFY2(session->ok(), qPrintable(session->error()));
    const QString design = session->homeFolder() + QStringLiteral("/design.tsv");
    {
        QFile file(design);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("condition\tcomparison_position\na\tright\nb\tleft\n");
    }
    const QString data = session->homeFolder() + QStringLiteral("/data");
    session->startProgram(QStringList{QStringLiteral("--observer-screen"), QStringLiteral("1"),
                                      QStringLiteral("--observer-paced"),
                                      QStringLiteral("--inter-trial"), QStringLiteral("500"),
                                      QStringLiteral("--design"), design} +
                          recording(data));
    // The observer's view fills the second monitor.
    QVERIFY(pollUntil([&] { return session->findWindow(viewTitle) == secondMonitor; }, 120000));
    const auto colours = [&] {
        QHash<QRgb, int> count;
        const QImage shown = session->grab(secondMonitor);
        for (int y = 0; y < shown.height(); y += 2)
            for (int x = 0; x < shown.width(); x += 2)
                ++count[shown.pixel(x, y) & 0xffffff];
        return count;
    };
    // The instruction: dark letters on the grey-128 background, nothing of the stimuli.
    const auto showsText = [&] {
        const QHash<QRgb, int> count = colours();
        return count.size() > 2 && count.value(0x000000) > 100 && !count.contains(0x8c8c8c) &&
               !count.contains(0xffffff);
    };
    // The two stimuli centred on the monitor, 24 pixels apart, the comparison on the right.
    const QPoint test = secondMonitor.topLeft() + QPoint((1600 - 824) / 2, (1200 - 400) / 2);
    const auto stimuliShow = [&](int comparison) {
        const QImage shown = session->grab(secondMonitor);
        const QPoint at = test - secondMonitor.topLeft();
        return shown.copy(QRect(at, QSize(400, 400))) == defaultSquare(50, 140) &&
               shown.copy(QRect(at + QPoint(424, 0), QSize(400, 400))) ==
                   defaultSquare(255, comparison);
    };
    QVERIFY(pollUntil(showsText, 60000));
    QVERIFY(keyboardTo(*session, viewTitle));
    session->pressKey("Return");
    QVERIFY(pollUntil([&] { return stimuliShow(50); }));
    QVERIFY(keyboardTo(*session, viewTitle));
    session->pressKey("Up");
    QVERIFY(pollUntil([&] { return stimuliShow(51); }));
    session->pressKey("Prior");
    QVERIFY(pollUntil([&] { return stimuliShow(61); }));
    session->pressKey("Return");
    const QString results = data + QStringLiteral("/sub-P01_ses-S1_task-lightness_run-1_beh.tsv");
    QVERIFY(pollUntil([&] { return readFile(results).count('\n') == 2; }));
    const QList<QByteArray> lines = readFile(results).split('\n');
    const QList<QByteArray> header = lines[0].split('\t'), row = lines[1].split('\t');
    const auto column = [&](const char *name) { return row.value(header.indexOf(name)); };
    QCOMPARE(column("condition"), QByteArray("a"));
    QCOMPARE(column("final_value"), QByteArray("61"));
    QCOMPARE(column("n_changes"), QByteArray("2"));
    QCOMPARE(column("comparison_position"), QByteArray("right"));
    QCOMPARE(column("ended_by"), QByteArray("confirmed"));
    // The interval's bare background, then the next trial with the comparison on the left.
    QVERIFY(pollUntil([&] {
        const QImage shown = session->grab(secondMonitor);
        const QPoint at = test - secondMonitor.topLeft();
        return shown.copy(QRect(at, QSize(400, 400))) == defaultSquare(255, 50) &&
               shown.copy(QRect(at + QPoint(424, 0), QSize(400, 400))) == defaultSquare(50, 140);
    }));
}

void TestUnderWine::measuresTheLuminanceOfTheScreen()
{
    const std::unique_ptr<XSession> session = onScreen(Build::Windows, twoMonitors());
    QVERIFY2(session->ok(), qPrintable(session->error()));
    const QString table = session->homeFolder() + QStringLiteral("/screen.tsv");
    session->startProgram({QStringLiteral("--measure-luminance"), table,
                           QStringLiteral("--observer-screen"), QStringLiteral("1"),
                           QStringLiteral("--levels"), QStringLiteral("3")});
    QVERIFY(pollUntil([&] { return !session->findWindow(measurementTitle).isNull(); }, 120000));
    // Every pixel of the observer's monitor in the level's grey.
    const auto monitorShows = [&](int grey) {
        return pollUntil([&] {
            const QImage shown = session->grab(secondMonitor);
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixel(x, y) != qRgb(grey, grey, grey))
                        return false;
            return !shown.isNull();
        });
    };
    QByteArray written = "grey_level\tluminance\n";
    for (const auto &[level, reading] :
         {qMakePair(0, QByteArray("0.5")), qMakePair(128, QByteArray("40")),
          qMakePair(255, QByteArray("120.75"))}) {
        QVERIFY2(monitorShows(level), qPrintable(QString::number(level)));
        QVERIFY(keyboardTo(*session, measurementTitle));
        session->typeText(QString::fromLatin1(reading));
        session->pressKey("Return");
        written += QByteArray::number(level) + '\t' + reading + '\n';
        QVERIFY(pollUntil([&] { return readFile(table) == written; }));
    }
    QVERIFY(pollUntil([&] { return session->windowCount(greyTitle) == 0; }));
    const QJsonObject sidecar =
        QJsonDocument::fromJson(readFile(session->homeFolder() + QStringLiteral("/screen.json")))
            .object();
    QCOMPARE(sidecar.value(QStringLiteral("Levels")).toInt(), 3);
    const QJsonObject screen = sidecar.value(QStringLiteral("Screen")).toObject();
    QCOMPARE(screen.value(QStringLiteral("Width")).toInt(), secondMonitor.width());
    QCOMPARE(screen.value(QStringLiteral("Height")).toInt(), secondMonitor.height());
}

void TestUnderWine::helpIsPrinted()
{
    QProcess onLinux, onWindows;
    onLinux.start(QStringLiteral(LIGHTNESS_EXECUTABLE), {QStringLiteral("--help")});
    onWindows.start(wrapper, {QStringLiteral("--help")});
    QVERIFY(onLinux.waitForFinished(30000));
    QVERIFY(onWindows.waitForFinished(120000));
    QCOMPARE(onWindows.exitCode(), 0);
    // The same text, but for the program's name, Windows' line ends and its Japanese code page.
    QProcess fromWindows;
    fromWindows.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP932"),
                                                QStringLiteral("-t"), QStringLiteral("UTF-8")});
    fromWindows.write(onWindows.readAllStandardOutput());
    fromWindows.closeWriteChannel();
    QVERIFY(fromWindows.waitForFinished(10000));
    QString shown = QString::fromUtf8(fromWindows.readAllStandardOutput());
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("lightness.exe"), QStringLiteral("lightness"));
    QCOMPARE(shown, QString::fromUtf8(onLinux.readAllStandardOutput()));
}

QTEST_GUILESS_MAIN(TestUnderWine)
#include "tst_under_wine.moc"
