// The command line: what each one asks for, what is refused and why, and that the program itself
// answers a wrong one with the problem, the usage and status 2, before any window.

#include "app/command_line.h"

#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

// As the usage names it: "lightness", or "lightness.exe" on Windows.
QString programName()
{
    return QFileInfo(QStringLiteral(LIGHTNESS_EXECUTABLE)).fileName();
}

} // namespace

using Action = CommandLine::Action;
Q_DECLARE_METATYPE(Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void wrongCommandLineEndsWithStatus2_data();
    void wrongCommandLineEndsWithStatus2();
    void helpIsJapaneseAndEndsWell();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("problem"); // a part of the message
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("observer");
    QTest::addColumn<QString>("session");

    const auto row = [](const char *name, QStringList arguments, Action action,
                        const QString &problem = {}, const QString &folder = {},
                        const QString &observer = {}, const QString &session = {}) {
        arguments.prepend(QStringLiteral("lightness"));
        QTest::newRow(name) << arguments << action << problem << folder << observer << session;
    };
    row("nothing: the program as it always was", {}, Action::Run);
    row("recording", {"--record", "data", "--observer", "P01"}, Action::Run, {}, "data", "P01",
        "20261215");
    row("recording a named session", {"--record=data/lab", "--observer", "P01", "--session", "s2"},
        Action::Run, {}, "data/lab", "P01", "s2");
    row("help", {"--help"}, Action::ShowHelp);
    row("help, short", {"-h"}, Action::ShowHelp);
    row("version", {"--version"}, Action::ShowVersion);
    row("unknown option", {"--bogus"}, Action::Refuse, "知らないオプションです: bogus");
    row("missing value", {"--record"}, Action::Refuse, "--record の後に値がありません");
    row("missing observer's value", {"--record", "data", "--observer"}, Action::Refuse,
        "--observer の後に値がありません");
    row("no observer", {"--record", "data"}, Action::Refuse, "--observer <ID> が要ります");
    row("observer without recording", {"--observer", "P01"}, Action::Refuse,
        "--observer は --record と一緒に使います");
    row("session without recording", {"--session", "s1"}, Action::Refuse,
        "--session は --record と一緒に使います");
    row("observer naming another folder", {"--record", "data", "--observer", "../x"},
        Action::Refuse, "英字と数字");
    row("observer with a blank", {"--record", "data", "--observer", "P 01"}, Action::Refuse,
        "英字と数字");
    row("empty observer", {"--record", "data", "--observer="}, Action::Refuse, "英字と数字");
    row("observer in full-width letters", {"--record", "data", "--observer", "Ｐ０１"},
        Action::Refuse, "英字と数字");
    row("session with a slash", {"--record", "data", "--observer", "P01", "--session", "a/b"},
        Action::Refuse, "英字と数字");
    row("empty folder", {"--record=", "--observer", "P01"}, Action::Refuse,
        "--record には記録するフォルダを指定します");
    row("an argument too many", {"--record", "data", "--observer", "P01", "extra"}, Action::Refuse,
        "余分な引数があります: extra");
    row("observer twice", {"--record", "data", "--observer", "P01", "--observer", "P02"},
        Action::Refuse, "--observer が二度以上あります");
    row("a design",
        {"--design", "d.tsv", "--repeat", "3", "--shuffle", "--seed", "42", "--start-jitter", "5"},
        Action::Run);
    row("shuffle without a design", {"--shuffle"}, Action::Refuse,
        "--shuffle は --design と一緒に使います");
    row("seed without a design", {"--seed", "1"}, Action::Refuse,
        "--seed は --design と一緒に使います");
    row("repeat without a design", {"--repeat", "2"}, Action::Refuse,
        "--repeat は --design と一緒に使います");
    row("jitter without a design", {"--start-jitter", "2"}, Action::Refuse,
        "--start-jitter は --design と一緒に使います");
    row("resume without a design", {"--resume", "--record", "d", "--observer", "P01"},
        Action::Refuse, "--resume は --design と一緒に使います");
    row("resume without recording", {"--design", "d.tsv", "--resume"}, Action::Refuse,
        "--resume は --record と一緒に使います");
    row("repeat of none", {"--design", "d.tsv", "--repeat", "0"}, Action::Refuse,
        "--repeat は 1～10000 の整数です: '0'");
    row("repeat of a fraction", {"--design", "d.tsv", "--repeat", "1.5"}, Action::Refuse,
        "--repeat は 1～10000 の整数です");
    row("negative seed", {"--design", "d.tsv", "--seed", "-1"}, Action::Refuse,
        "--seed は 0～9007199254740991 の整数です");
    row("seed past what JSON keeps exactly", {"--design", "d.tsv", "--seed", "9007199254740992"},
        Action::Refuse, "--seed は 0～9007199254740991 の整数です");
    row("list of screens", {"--list-screens"}, Action::ListScreens);
    row("observer screen", {"--observer-screen", "1", "--observer-background", "90"}, Action::Run);
    row("observer screen that is no number", {"--observer-screen", "one"}, Action::Refuse,
        "--observer-screen は画面の番号です（--list-screens）: 'one'");
    row("observer background without a screen", {"--observer-background", "90"}, Action::Refuse,
        "--observer-background は --observer-screen と一緒に使います");
    row("observer background past white",
        {"--observer-screen", "1", "--observer-background", "256"}, Action::Refuse,
        "--observer-background は 0～255 の整数です: '256'");
    row("jitter past the grey levels", {"--design", "d.tsv", "--start-jitter", "256"},
        Action::Refuse, "--start-jitter は 0～255 の整数です");
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, problem);
    QFETCH(QString, folder);
    QFETCH(QString, observer);
    QFETCH(QString, session);

    const CommandLine parsed = parseCommandLine(arguments, QDate(2026, 12, 15));

    QCOMPARE(parsed.action, action);
    QVERIFY2(parsed.problem.contains(problem), qPrintable(parsed.problem));
    QCOMPARE(parsed.problem.isEmpty(), problem.isEmpty());
    QCOMPARE(parsed.recording.has_value(), !folder.isEmpty());
    if (QTest::currentDataTag() == QByteArray("observer screen")) {
        QVERIFY(parsed.observerScreen);
        QCOMPARE(parsed.observerScreen->screen, 1);
        QCOMPARE(parsed.observerScreen->backgroundGrey, 90);
    } else {
        QVERIFY(!parsed.observerScreen);
    }
    if (QTest::currentDataTag() == QByteArray("a design")) {
        QVERIFY(parsed.design);
        QCOMPARE(parsed.design->file, QStringLiteral("d.tsv"));
        QCOMPARE(parsed.design->options.repeat, 3);
        QVERIFY(parsed.design->options.shuffle);
        QCOMPARE(parsed.design->seed, std::uint64_t(42));
        QCOMPARE(parsed.design->options.startJitter, 5);
        QVERIFY(!parsed.design->resume);
    }
    if (parsed.recording) {
        QCOMPARE(parsed.recording->folder, folder);
        QCOMPARE(parsed.recording->observer, observer);
        QCOMPARE(parsed.recording->session, session);
    }
}

void TestCommandLine::wrongCommandLineEndsWithStatus2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "知らないオプションです";
    QTest::newRow("bad observer") << QStringList{"--record", "d", "--observer", "../x"}
                                  << "英字と数字";
    QTest::newRow("observer without recording")
        << QStringList{"--observer", "P01"} << "--record と一緒に使います";
}

void TestCommandLine::wrongCommandLineEndsWithStatus2()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    QProcess program;
    // No screen at all: a wrong command line must not need one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LIGHTNESS_EXECUTABLE), arguments);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(errors.contains(problem), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("使い方: %1 [オプション]").arg(programName())),
             qPrintable(errors));
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

void TestCommandLine::helpIsJapaneseAndEndsWell()
{
    QProcess program;
    program.start(QStringLiteral(LIGHTNESS_EXECUTABLE), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(program.readAllStandardOutput());
    QVERIFY2(help.contains(QStringLiteral("使い方: %1 [オプション]").arg(programName())),
             qPrintable(help));
    for (const char *part : {"--record <フォルダ>", "--observer <ID>", "--session <ラベル>",
                             "-h, --help", "-v, --version"})
        QVERIFY2(help.contains(QString::fromUtf8(part)), qPrintable(help));

    program.start(QStringLiteral(LIGHTNESS_EXECUTABLE), {QStringLiteral("--version")});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    // Windows writes its own line ends.
    QCOMPARE(program.readAllStandardOutput().replace("\r\n", "\n"),
             QByteArray("lightness " LIGHTNESS_VERSION "\n"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
