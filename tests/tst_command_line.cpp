// The command line: what each one asks for, what is refused and why, and that the program itself
// answers a wrong one with the problem, the usage and status 2, before any window; start-up
// mistakes and a missing screen said in a line, never a hang or an abort.

#include "app/command_line.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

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
    void languageIsChosen_data();
    void languageIsChosen();
    void groupReport_data();
    void groupReport();
    void helpListsEveryOption();
    void startUpWithoutAScreen_data();
    void startUpWithoutAScreen();
    void namesThatAreNotUtf8AreRefused_data();
    void namesThatAreNotUtf8AreRefused();
    void aNameOutsideTheCodePageIsTakenAsTyped();
#ifdef Q_OS_UNIX
    void theProgramRefusesANameThatIsNotUtf8();
#endif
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
    row("observer-paced without an observer's screen", {"--observer-paced"}, Action::Refuse,
        "--observer-paced は --observer-screen と一緒に使います");
    row("interval without a paced observer", {"--observer-screen", "1", "--inter-trial", "500"},
        Action::Refuse, "--inter-trial は --observer-paced と一緒に使います");
    row("interval past a minute",
        {"--observer-screen", "1", "--observer-paced", "--inter-trial", "60001"}, Action::Refuse,
        "--inter-trial は 0～60000 の整数（ミリ秒）です: '60001'");
    row("interval in seconds",
        {"--observer-screen", "1", "--observer-paced", "--inter-trial", "1.5"}, Action::Refuse,
        "--inter-trial は 0～60000 の整数（ミリ秒）です: '1.5'");
    row("observer-paced", {"--observer-screen", "1", "--observer-paced", "--inter-trial", "0"},
        Action::Run);
    row("jitter past the grey levels", {"--design", "d.tsv", "--start-jitter", "256"},
        Action::Refuse, "--start-jitter は 0～255 の整数です");
    row("observer screen twice", {"--observer-screen", "1", "--observer-screen", "2"},
        Action::Refuse, "--observer-screen が二度以上あります");
    row("observer background twice",
        {"--observer-screen", "1", "--observer-background", "9", "--observer-background", "10"},
        Action::Refuse, "--observer-background が二度以上あります");
    // Both become parts of file names, which the system limits.
    row("observer of 64 letters", {"--record", "data", "--observer", QString(64, u'P')},
        Action::Run, {}, "data", QString(64, u'P'), "20261215");
    row("observer of 65 letters", {"--record", "data", "--observer", QString(65, u'P')},
        Action::Refuse, "観察者の ID は 64 文字までです");
    row("session of 300 letters",
        {"--record", "data", "--observer", "P01", "--session", QString(300, u's')}, Action::Refuse,
        "セッションのラベルは 64 文字までです");
    row("measuring the screen", {"--measure-luminance", "screen.tsv"}, Action::Run);
    row("measuring 3 levels of the observer's screen",
        {"--measure-luminance", "screen.tsv", "--observer-screen", "1", "--levels", "3"},
        Action::Run);
    row("levels without measuring", {"--levels", "3"}, Action::Refuse,
        "--levels は --measure-luminance と一緒に使います");
    row("one level", {"--measure-luminance", "s.tsv", "--levels", "1"}, Action::Refuse,
        "--levels は 2～256 の整数です: '1'");
    row("more levels than grey levels", {"--measure-luminance", "s.tsv", "--levels", "257"},
        Action::Refuse, "--levels は 2～256 の整数です: '257'");
    row("levels without a value", {"--measure-luminance", "s.tsv", "--levels"}, Action::Refuse,
        "--levels の後に値がありません");
    row("measuring while recording",
        {"--measure-luminance", "s.tsv", "--record", "d", "--observer", "P01"}, Action::Refuse,
        "--record は --measure-luminance と一緒には使えません");
    row("measuring with a background",
        {"--measure-luminance", "s.tsv", "--observer-screen", "1", "--observer-background", "9"},
        Action::Refuse, "--observer-background は --measure-luminance と一緒には使えません");
    row("measuring into the sidecar's name", {"--measure-luminance", "s.json"}, Action::Refuse,
        "--measure-luminance の表の名前は .json で終われません");
    row("measuring into no file", {"--measure-luminance="}, Action::Refuse,
        "--measure-luminance には輝度表を書くファイルを指定します");
    row("a luminance table", {"--luminance", "screen.tsv"}, Action::Run);
    row("a luminance table while measuring",
        {"--measure-luminance", "s.tsv", "--luminance", "screen.tsv"}, Action::Refuse,
        "--luminance は --measure-luminance と一緒には使えません");
    row("a luminance table without a name", {"--luminance="}, Action::Refuse,
        "--luminance には輝度表のファイルを指定します");
    // Into a BIDS dataset: the run's folder in it.
    row("recording into a dataset",
        {"--bids-dataset", "study", "--observer", "P01", "--session", "S1", "--resume"},
        Action::Run, {}, "study/sub-P01/ses-S1/beh", "P01", "S1");
    row("recording into a dataset named as told",
        {"--bids-dataset", "study", "--observer", "P01", "--dataset-name", "明るさ 2026"},
        Action::Run, {}, "study/sub-P01/ses-20261215/beh", "P01", "20261215");
    row("a dataset and a folder",
        {"--bids-dataset", "study", "--record", "data", "--observer", "P01"}, Action::Refuse,
        "--record と --bids-dataset は一緒には使えません");
    row("a dataset without an observer", {"--bids-dataset", "study"}, Action::Refuse,
        "--bids-dataset には --observer <ID> が要ります");
    row("a dataset of no folder", {"--bids-dataset=", "--observer", "P01"}, Action::Refuse,
        "--bids-dataset にはデータセットのフォルダを指定します");
    row("a dataset with an observer naming another folder",
        {"--bids-dataset", "study", "--observer", "../P01"}, Action::Refuse, "英字と数字");
    row("a dataset's name without a dataset", {"--dataset-name", "x"}, Action::Refuse,
        "--dataset-name は --bids-dataset と一緒に使います");
    row("a dataset's name of blanks",
        {"--bids-dataset", "study", "--observer", "P01", "--dataset-name", "  "}, Action::Refuse,
        "--dataset-name には名前を指定します");
    row("measuring into a dataset", {"--measure-luminance", "s.tsv", "--bids-dataset", "study"},
        Action::Refuse, "--bids-dataset は --measure-luminance と一緒には使えません");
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
    const QByteArray tag = QTest::currentDataTag();
    if (tag == "observer screen") {
        QVERIFY(parsed.observerScreen);
        QCOMPARE(parsed.observerScreen->screen, 1);
        QCOMPARE(parsed.observerScreen->backgroundGrey, 90);
        QVERIFY(!parsed.observerScreen->pacedInterval);
    } else if (tag == "observer-paced") {
        QVERIFY(parsed.observerScreen);
        QCOMPARE(parsed.observerScreen->pacedInterval, 0);
    } else if (tag == "measuring 3 levels of the observer's screen") {
        QVERIFY(parsed.observerScreen);
        QCOMPARE(parsed.observerScreen->screen, 1);
    } else {
        QVERIFY(!parsed.observerScreen);
    }
    QCOMPARE(parsed.measurement.has_value(), tag.startsWith("measuring") && problem.isEmpty());
    if (parsed.measurement) {
        QCOMPARE(parsed.measurement->file, QStringLiteral("screen.tsv"));
        QCOMPARE(parsed.measurement->levels, tag == "measuring the screen" ? 18 : 3);
    }
    QCOMPARE(parsed.luminanceTable, tag == "a luminance table"
                                        ? std::optional(QStringLiteral("screen.tsv"))
                                        : std::nullopt);
    if (QTest::currentDataTag() == QByteArray("a design")) {
        QVERIFY(parsed.design);
        QCOMPARE(parsed.design->file, QStringLiteral("d.tsv"));
        QCOMPARE(parsed.design->options.repeat, 3);
        QVERIFY(parsed.design->options.shuffle);
        QCOMPARE(parsed.design->seed, std::uint64_t(42));
        QCOMPARE(parsed.design->options.startJitter, 5);
        QVERIFY(!parsed.recording || !parsed.recording->resume);
    }
    if (parsed.recording) {
        QCOMPARE(parsed.recording->folder, folder);
        QCOMPARE(parsed.recording->observer, observer);
        QCOMPARE(parsed.recording->session, session);
    }
    // In a dataset the summary goes to its derivatives; with --record it stays beside the results.
    QCOMPARE(parsed.dataset.has_value(), tag.startsWith("recording into a dataset"));
    if (parsed.dataset) {
        QCOMPARE(parsed.dataset->root, QStringLiteral("study"));
        QCOMPARE(parsed.dataset->name,
                 tag.endsWith("named as told") ? QStringLiteral("明るさ 2026") : QString());
        QCOMPARE(parsed.recording->summaryFolder,
                 QStringLiteral("study/derivatives/lightness/") + folder.section(u'/', 1));
        QCOMPARE(parsed.recording->resume, !tag.endsWith("named as told"));
    } else if (parsed.recording) {
        QVERIFY(parsed.recording->summaryFolder.isEmpty());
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
    QTest::newRow("report with an experiment's option")
        << QStringList{"--report", "d", "--record", "d", "--observer", "P01"}
        << "--record は --report と一緒には使えません";
    QTest::newRow("a dataset and a folder")
        << QStringList{"--bids-dataset", "d", "--record", "d", "--observer", "P01"}
        << "--record と --bids-dataset は一緒には使えません";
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
    for (const char *part :
         {"--record <フォルダ>", "--bids-dataset <フォルダ>", "--dataset-name <名前>",
          "--observer <ID>", "--session <ラベル>", "--measure-luminance <ファイル>", "--levels <K>",
          "--luminance <ファイル>", "-h, --help", "-v, --version"})
        QVERIFY2(help.contains(QString::fromUtf8(part)), qPrintable(help));

    program.start(QStringLiteral(LIGHTNESS_EXECUTABLE), {QStringLiteral("--version")});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    // Windows writes its own line ends.
    QCOMPARE(program.readAllStandardOutput().replace("\r\n", "\n"),
             QByteArray("lightness " LIGHTNESS_VERSION "\n"));
}

void TestCommandLine::languageIsChosen_data()
{
    QTest::addColumn<QStringList>(
        "environment"); // NAME=value, beside LANGUAGE, LC_* and LANG unset
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // the beginning of what it prints

    const QString japanese = QStringLiteral("使い方: %1 [オプション]").arg(programName());
    const QString english = QStringLiteral("Usage: %1 [options]").arg(programName());
    const QStringList help{QStringLiteral("--help")};
    QTest::newRow("no language set") << QStringList{} << help << 0 << japanese;
    QTest::newRow("LANG=C") << QStringList{"LANG=C"} << help << 0 << japanese;
    QTest::newRow("LANG=POSIX") << QStringList{"LANG=POSIX"} << help << 0 << japanese;
    QTest::newRow("LANG=C.UTF-8") << QStringList{"LANG=C.UTF-8"} << help << 0 << japanese;
    QTest::newRow("LANG=ja_JP.UTF-8") << QStringList{"LANG=ja_JP.UTF-8"} << help << 0 << japanese;
    QTest::newRow("LANG=en_US.UTF-8") << QStringList{"LANG=en_US.UTF-8"} << help << 0 << english;
    QTest::newRow("LANG=en_GB.UTF-8") << QStringList{"LANG=en_GB.UTF-8"} << help << 0 << english;
    QTest::newRow("a language the program lacks")
        << QStringList{"LANG=fr_FR.UTF-8"} << help << 0 << japanese;
    QTest::newRow("LANGUAGE=fr:en, the first the program has")
        << QStringList{"LANGUAGE=fr:en", "LANG=fr_FR.UTF-8"} << help << 0 << english;
    QTest::newRow("LANGUAGE=ja:en")
        << QStringList{"LANGUAGE=ja:en", "LANG=en_US.UTF-8"} << help << 0 << japanese;
    QTest::newRow("LC_ALL before LANG")
        << QStringList{"LC_ALL=en_US.UTF-8", "LANG=ja_JP.UTF-8"} << help << 0 << english;
    QTest::newRow("LC_MESSAGES before LANG")
        << QStringList{"LC_MESSAGES=en_US.UTF-8", "LANG=ja_JP.UTF-8"} << help << 0 << english;
    QTest::newRow("--language en over the system's")
        << QStringList{"LANG=ja_JP.UTF-8"} << QStringList{"--language", "en", "--help"} << 0
        << english;
    QTest::newRow("--language=ja over the system's")
        << QStringList{"LANG=en_US.UTF-8"} << QStringList{"--language=ja", "--help"} << 0
        << japanese;
    QTest::newRow("a wrong --language, said in the system's")
        << QStringList{"LANG=en_US.UTF-8"} << QStringList{"--language", "fr"} << 2
        << QStringLiteral("--language is one of ja, en: 'fr'");
    QTest::newRow("a wrong --language, in Japanese")
        << QStringList{} << QStringList{"--language", "EN"} << 2
        << QStringLiteral("--language は ja, en のどれかです: 'EN'");
    QTest::newRow("--language without its value")
        << QStringList{} << QStringList{"--language"} << 2
        << QStringLiteral("--language の後に値がありません");
    QTest::newRow("a mistake said in the language asked for")
        << QStringList{} << QStringList{"--language", "en", "--bogus"} << 2
        << QStringLiteral("Unknown option: bogus");
    QTest::newRow("an observer ID too long, in English")
        << QStringList{}
        << QStringList{"--language", "en", "--record", "data", "--observer", QString(70, u'A')} << 2
        << QStringLiteral("The observer ID may have at most 64 characters (it has 70)\n");
    QTest::newRow("a session label with a mark, in English")
        << QStringList{} << QStringList{"--language", "en",  "--record",  "data",
                                        "--observer", "P01", "--session", "a_b"}
        << 2
        << QStringLiteral(
               "The session label may hold only letters and digits (A-Z, a-z, 0-9): 'a_b'\n");
}

void TestCommandLine::languageIsChosen()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
#ifdef Q_OS_WIN
    // The system's languages are Windows' own (Japanese, as the tests run it), whatever these
    // variables say; under Wine they would make it another Windows.
    if (!environment.isEmpty())
        QSKIP("the system's language from Linux's variables");
#else
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        variables.remove(QString::fromLatin1(name));
#endif
    for (const QString &variable : std::as_const(environment))
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    QProcess program;
    program.setProcessEnvironment(variables);
    program.start(QStringLiteral(LIGHTNESS_EXECUTABLE), arguments);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), status);
    // UTF-8 on Linux; on Windows the system's code page, its lines ending in CR LF.
    const QString output = QString::fromLocal8Bit(status == 0 ? program.readAllStandardOutput()
                                                              : program.readAllStandardError())
                               .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QVERIFY2(output.startsWith(said), qPrintable(output));
}

// A group report instead of the experiment: alone, or with where it goes.
void TestCommandLine::groupReport_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem"); // a part of the message; empty: a report
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("out");
    QTest::newRow("report into the folder read")
        << QStringList{"--report", "data"} << QString() << "data"
        << "data";
    QTest::newRow("report elsewhere")
        << QStringList{"--out", "reports", "--report=data/lab"} << QString() << "data/lab"
        << "reports";
    QTest::newRow("out without report")
        << QStringList{"--out", "reports"} << "--out は --report と一緒に使います" << QString()
        << QString();
    QTest::newRow("report with a design")
        << QStringList{"--report", "data", "--design", "d.tsv"}
        << "--design は --report と一緒には使えません" << QString() << QString();
    QTest::newRow("report with an observer's screen")
        << QStringList{"--report", "data", "--observer-screen", "1"}
        << "--observer-screen は --report と一緒には使えません" << QString() << QString();
    QTest::newRow("report without its folder")
        << QStringList{"--report"} << "--report の後に値がありません" << QString() << QString();
    QTest::newRow("report of no folder")
        << QStringList{"--report="} << "フォルダを指定します" << QString() << QString();
    QTest::newRow("report twice") << QStringList{"--report", "a", "--report", "b"}
                                  << "--report が二度以上あります" << QString() << QString();
    // %DATASET%: a folder with a dataset_description.json, a BIDS dataset's root.
    QTest::newRow("report of a dataset into its derivatives")
        << QStringList{"--report", "%DATASET%"} << QString() << "%DATASET%"
        << "%DATASET%/derivatives/lightness/group";
    QTest::newRow("report of a dataset elsewhere")
        << QStringList{"--report", "%DATASET%", "--out", "reports"} << QString() << "%DATASET%"
        << "reports";
    QTest::newRow("report of an observer's folder in a dataset")
        << QStringList{"--report", "%DATASET%/sub-P01"} << "の生データの中にあります。報告を書く"
        << QString() << QString();
    QTest::newRow("report of a session's folder in a dataset")
        << QStringList{"--report", "%DATASET%/sub-P01/ses-S1/"} << "--out で指定してください"
        << QString() << QString();
    QTest::newRow("report of an observer's folder in a dataset elsewhere")
        << QStringList{"--report", "%DATASET%/sub-P01", "--out", "reports"} << QString()
        << "%DATASET%/sub-P01"
        << "reports";
    QTest::newRow("report of a folder beside a dataset's raw data")
        << QStringList{"--report", "%DATASET%/sourcedata"} << QString() << "%DATASET%/sourcedata"
        << "%DATASET%/sourcedata";
    QTest::newRow("report with a dataset to record into")
        << QStringList{"--report", "data", "--bids-dataset", "data"}
        << "--bids-dataset は --report と一緒には使えません" << QString() << QString();
}

void TestCommandLine::groupReport()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    QFETCH(QString, folder);
    QFETCH(QString, out);
    QTemporaryDir dataset;
    QFile description(dataset.filePath(QStringLiteral("dataset_description.json")));
    QVERIFY(description.open(QIODevice::WriteOnly));
    for (QString *text : {&folder, &out})
        text->replace(QStringLiteral("%DATASET%"), dataset.path());
    arguments.replaceInStrings(QStringLiteral("%DATASET%"), dataset.path());
    arguments.prepend(QStringLiteral("lightness"));
    const CommandLine parsed = parseCommandLine(arguments, QDate(2026, 12, 15));
    if (!problem.isEmpty()) {
        QCOMPARE(parsed.action, Action::Refuse);
        QVERIFY2(parsed.problem.contains(problem), qPrintable(parsed.problem));
        return;
    }
    QCOMPARE(parsed.action, Action::Report);
    QVERIFY(parsed.report);
    QCOMPARE(parsed.report->folder, folder);
    QCOMPARE(parsed.report->out, out);
    QCOMPARE(parsed.report->dataset,
             out.contains(QStringLiteral("derivatives")) ? folder : QString());
    QVERIFY(!parsed.recording && !parsed.design && !parsed.observerScreen && !parsed.dataset);
}

void TestCommandLine::helpListsEveryOption()
{
    QProcess program;
    program.start(QStringLiteral(LIGHTNESS_EXECUTABLE), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(program.readAllStandardOutput()).split(u'\n');
    const QStringList names = optionNames();
    QVERIFY(names.contains(QStringLiteral("observer-screen")));
    for (const QString &name : names) {
        // A name the parser does not know would be no option of the program.
        const CommandLine parsed = parseCommandLine(
            {QStringLiteral("lightness"), QStringLiteral("--") + name}, QDate(2026, 12, 15));
        QVERIFY2(!parsed.problem.contains(QStringLiteral("知らないオプション")), qPrintable(name));
        // Its own line, which begins with it.
        const QRegularExpression line(QStringLiteral("  (-[a-z], )?--%1( <[^>]+>)?  .+")
                                          .arg(QRegularExpression::escape(name)));
        QVERIFY2(lines.indexOf(line) >= 0, qPrintable(QStringLiteral("--") + name));
    }
}

void TestCommandLine::startUpWithoutAScreen_data()
{
    QTest::addColumn<QString>("screen");        // none, unreachable or offscreen
    QTest::addColumn<QStringList>("arguments"); // %DIR% stands for a fresh folder
    QTest::addColumn<QByteArray>("design");     // written to %DIR%/d.tsv
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // a part of standard error, which is one line

    const QStringList design{"--design", "%DIR%/d.tsv"};
    const QByteArray mistake("side\tbrightness\n60\t3\n");
    const QString named = QStringLiteral("1 行目、列 brightness: 知らない列です");
    const QString noDisplay = QStringLiteral("画面がありません（no display）");
    QTest::newRow("no display: a design with a mistake")
        << "none" << design << mistake << 2 << named;
    QTest::newRow("offscreen: a design with a mistake")
        << "offscreen" << design << mistake << 2 << named;
    QTest::newRow("no display: a NUL in a label, said whole")
        << "none" << design << QByteArray("condition\nab") + '\0' + "c\n"
        << 2 << "2 行目 3 文字目: U+0000 があります。タブ、改行、制御文字は値に使えません";
    QTest::newRow("no display: a megabyte in a cell, named by its beginning")
        << "none" << design << "side\n" + QByteArray(1024 * 1024, 'x') + '\n'
        << 2
        << QStringLiteral("2 行目、列 side: 整数ではありません: '%1…'（1048576 文字）")
               .arg(QString(50, u'x'));
#ifdef Q_OS_UNIX
    QTest::newRow("no display: a device as the design")
        << "none" << QStringList{"--design", "/dev/zero"} << QByteArray() << 2
        << "普通のファイルではありません";
    QTest::newRow("no display: a FIFO as the design")
        << "none" << QStringList{"--design", "%DIR%/fifo.tsv"} << QByteArray() << 2
        << "普通のファイルではありません";
#endif
    QTest::newRow("no display: a plan too long")
        << "none" << design + QStringList{"--repeat", "10000"}
        << QByteArray("side\n") + QByteArray("60\n").repeated(100000) << 2
        << "試行が 1000000000 回になります";
    QTest::newRow("no display: a luminance table with a mistake")
        << "none" << QStringList{"--luminance", "%DIR%/d.tsv"}
        << QByteArray("grey_level\tluminance\n0\t5\n255\t1\n") << 2
        << "の 3 行目、2 列目（luminance）: 輝度が前の行の 5 より小さくなっています";
    QTest::newRow("no display: a start")
        << "none" << QStringList() << QByteArray() << 1 << noDisplay;
    QTest::newRow("no display: a design without a mistake")
        << "none" << design << QByteArray("side\n60\n") << 1 << noDisplay;
    QTest::newRow("no display: the list of screens")
        << "none" << QStringList{"--list-screens"} << QByteArray() << 1 << noDisplay;
    QTest::newRow("an unreachable display: a start")
        << "unreachable" << QStringList() << QByteArray() << 1 << noDisplay;
    QTest::newRow("offscreen: a recording folder that cannot be made")
        << "offscreen" << QStringList{"--record", "/proc/lightness", "--observer", "P01"}
        << QByteArray() << 1 << "/proc/lightness";
}

void TestCommandLine::startUpWithoutAScreen()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, design);
    QFETCH(int, status);
    QFETCH(QString, said);
#ifdef Q_OS_WIN
    // Windows' own platform always has its screen; one that cannot be loaded (X's, named here)
    // makes Qt wait on a box of its own before it stops.
    if (screen != QStringLiteral("offscreen"))
        QSKIP("a missing display is X's");
#endif

    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("d.tsv")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(design) == design.size());
    file.close();
#ifdef Q_OS_UNIX
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("fifo.tsv"))), 0600), 0);
#endif
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%DIR%"), folder.path());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Qt's own word about a missing one would be a second line.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       screen == QStringLiteral("offscreen") ? screen : QStringLiteral("xcb"));
    if (screen == QStringLiteral("unreachable"))
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65000"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LIGHTNESS_EXECUTABLE), arguments);
    const bool ended = program.waitForFinished(20000);
    if (!ended)
        program.kill();
    QVERIFY2(ended, "still running");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitCode(), status);
    QVERIFY2(errors.contains(said), qPrintable(errors));
    QVERIFY2(errors.count(u'\n') == 1 && errors.endsWith(u'\n'), qPrintable(errors));
    // A line a person reads, whatever the file held.
    QVERIFY2(errors.size() < 500, qPrintable(errors.left(500)));
}

void TestCommandLine::namesThatAreNotUtf8AreRefused_data()
{
    // As the system hands them over: bytes. A folder made by an older system in Latin-1 or
    // Shift-JIS has such a name; Qt would read its bytes as U+FFFD, another name.
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QString>("problem"); // empty: taken
    const QString notUtf8 = QStringLiteral(
        " は UTF-8 ではない名前です。その名前のままでは扱えません。UTF-8 の名前に変え"
        "てください");
    QTest::newRow("a recording folder in Latin-1")
        << QByteArrayList{"--record", "caf\xE9", "--observer", "P01"}
        << QStringLiteral("--record の 'caf\\xE9'") + notUtf8;
    QTest::newRow("a recording folder written with =")
        << QByteArrayList{"--record=data/caf\xE9", "--observer", "P01"}
        << QStringLiteral("引数 '--record=data/caf\\xE9'") + notUtf8;
    QTest::newRow("a design in Shift-JIS")
        << QByteArrayList{"--design", "\x83\x66\x81\x5B\x83\x5E.tsv"}
        << QStringLiteral("--design の '\\x83f\\x81[\\x83^.tsv'") + notUtf8;
    QTest::newRow("a luminance table") << QByteArrayList{"--luminance", "\xE9.tsv"}
                                       << QStringLiteral("--luminance の '\\xE9.tsv'") + notUtf8;
    QTest::newRow("a measurement's file")
        << QByteArrayList{"--measure-luminance", "\xFF"}
        << QStringLiteral("--measure-luminance の '\\xFF'") + notUtf8;
    QTest::newRow("a report's folder") << QByteArrayList{"--report", "d\xE9j\xE0"}
                                       << QStringLiteral("--report の 'd\\xE9j\\xE0'") + notUtf8;
    QTest::newRow("where a report goes") << QByteArrayList{"--report", "data", "--out", "\xC3"}
                                         << QStringLiteral("--out の '\\xC3'") + notUtf8;
    QTest::newRow("an argument of no option")
        << QByteArrayList{"\xE9"} << QStringLiteral("引数 '\\xE9'") + notUtf8;
    QTest::newRow("a folder in Japanese, in UTF-8")
        << QByteArrayList{"--record", "データ", "--observer", "P01"} << QString();
}

void TestCommandLine::namesThatAreNotUtf8AreRefused()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QString, problem);
#ifdef Q_OS_WIN
    QSKIP("Windows hands the program its arguments as text (app/arguments_as_typed.h)");
#endif
    // The program's own path is only shown: it may be anything.
    arguments.prepend("/opt/caf\xE9/lightness");
    const CommandLine parsed = parseCommandLine(arguments, QDate(2026, 12, 15));
    if (problem.isEmpty()) {
        QCOMPARE(parsed.action, Action::Run);
        QCOMPARE(parsed.recording->folder, QStringLiteral("データ"));
        return;
    }
    QCOMPARE(parsed.action, Action::Refuse);
    QCOMPARE(parsed.problem, problem);
}

void TestCommandLine::aNameOutsideTheCodePageIsTakenAsTyped()
{
    // Letters that Windows' code pages lack (Japanese and Western alike) and would hand over as
    // look-alikes: the program would then read another file. This one it finds, and says its
    // mistake.
    QTemporaryDir folder;
    const QString design = folder.filePath(QStringLiteral("café Erdős.tsv"));
    QFile file(design);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("side\tbrightness\n60\t3\n");
    file.close();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LIGHTNESS_EXECUTABLE), {QStringLiteral("--design"), design});
    const bool ended = program.waitForFinished(20000);
    if (!ended)
        program.kill();
    QVERIFY2(ended, "still running");
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitCode(), 2);
    QVERIFY2(errors.contains(QStringLiteral("1 行目、列 brightness: 知らない列です")),
             qPrintable(errors));
}

#ifdef Q_OS_UNIX
void TestCommandLine::theProgramRefusesANameThatIsNotUtf8()
{
    // Where it would have recorded into caf\uFFFD instead, on a screen that needs no display.
    QTemporaryDir folder;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), folder.path());
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec \"$0\" --record \"$(printf 'caf\\351')\" --observer P01"),
                   QStringLiteral(LIGHTNESS_EXECUTABLE)});
    const bool ended = program.waitForFinished(10000);
    if (!ended)
        program.kill();
    QVERIFY2(ended, "still running");
    QCOMPARE(program.exitCode(), 2);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(errors.startsWith(QStringLiteral("--record の 'caf\\xE9' は UTF-8 ではない名前です")),
             qPrintable(errors));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}
#endif

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
