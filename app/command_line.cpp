#include "app/command_line.h"

#include "app/interface_language.h"
#include "platform/quoted_value.h"
#include "platform/translation.h"
#include "platform/utf8.h"

#include <QCommandLineParser>
#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace {

// An option of the program, and the options it is used with: without them it is refused.
struct ProgramOption
{
    QCommandLineOption option;
    // By name, in the order they are checked; "a|b" for either, named by the first.
    QStringList needs = {};
};

// Every option, in the order the help lists them. The parser and the help both take them from
// here, so that no option can be missing from the help.
const QList<ProgramOption> &programOptions()
{
    static const QList<ProgramOption> options{
        {QCommandLineOption(
            QStringLiteral("record"),
            translated("CommandLine",
                       "試行ごとの結果を<フォルダ>に記録します（なければ作ります）。"),
            translated("CommandLine", "フォルダ"))},
        {QCommandLineOption(
            QStringLiteral("bids-dataset"),
            translated("CommandLine",
                       "--record の代わりに、BIDS データセット<フォルダ>に記録します（各ランは "
                       "sub-<ID>/ses-<ラベル>/beh/ に、要約と図は derivatives/lightness/ に。な"
                       "ければ作ります）。"),
            translated("CommandLine", "フォルダ"))},
        {QCommandLineOption(QStringLiteral("dataset-name"),
                            translated("CommandLine",
                                       "データセットの説明（dataset_description.json）を作ると"
                                       "きの名前。既定はフォルダの名前です。"),
                            translated("CommandLine", "名前")),
         {QStringLiteral("bids-dataset")}},
        {QCommandLineOption(
             QStringLiteral("observer"),
             translated("CommandLine",
                        "観察者の ID（英字と数字だけ、64 文字まで）。--record か --bids-dataset "
                        "には必ず添えます。"),
             QStringLiteral("ID")),
         {QStringLiteral("record|bids-dataset")}},
        {QCommandLineOption(QStringLiteral("session"),
                            translated("CommandLine",
                                       "セッションのラベル（英字と数字だけ、64 文字まで）。既定"
                                       "は今日の日付（例 20261215）。"),
                            translated("CommandLine", "ラベル")),
         {QStringLiteral("record|bids-dataset")}},
        {QCommandLineOption(QStringLiteral("design"),
                            translated("CommandLine",
                                       "試行を<ファイル>の表から作ります（UTF-8、タブ区切り、."
                                       "csv ならカンマ区切り、%1 MiB まで）。")
                                .arg(largestDesignFile / (1024 * 1024)),
                            translated("CommandLine", "ファイル"))},
        {QCommandLineOption(QStringLiteral("repeat"),
                            translated("CommandLine",
                                       "表を<回数>回（1～10000、既定 1）繰り返します。試行は"
                                       "全部で %1 回までです。")
                                .arg(largestTrialCount),
                            translated("CommandLine", "回数")),
         {QStringLiteral("design")}},
        {QCommandLineOption(QStringLiteral("shuffle"),
                            translated("CommandLine", "繰り返しごとに試行の順を混ぜます。")),
         {QStringLiteral("design")}},
        {QCommandLineOption(QStringLiteral("seed"),
                            translated("CommandLine",
                                       "混ぜ方と初期値のずらし方を決める種（0～%1）。省くと種を"
                                       "選んで記録します。")
                                .arg(largestSeed),
                            translated("CommandLine", "種")),
         {QStringLiteral("design")}},
        {QCommandLineOption(QStringLiteral("start-jitter"),
                            translated("CommandLine",
                                       "各試行の初期値を -<K>～<K> の整数だけずらします（0～255 "
                                       "に収めます）。"),
                            QStringLiteral("K")),
         {QStringLiteral("design")}},
        {QCommandLineOption(QStringLiteral("resume"),
                            translated("CommandLine",
                                       "同じ観察者とセッションの最後の記録を、途切れた試行から"
                                       "続けます。")),
         {QStringLiteral("record|bids-dataset")}},
        {QCommandLineOption(
            QStringLiteral("observer-screen"),
            translated("CommandLine",
                       "刺激だけを画面<番号>に全画面で見せます（番号は --list-screens）。"),
            translated("CommandLine", "番号"))},
        {QCommandLineOption(
             QStringLiteral("observer-background"),
             translated("CommandLine", "観察者の画面の背景の明るさ（0～255、既定 128）。"),
             QStringLiteral("V")),
         {QStringLiteral("observer-screen")}},
        {QCommandLineOption(QStringLiteral("observer-paced"),
                            translated("CommandLine",
                                       "観察者が観察者の画面で Enter を押して一致を確かめ、次"
                                       "の試行へ進みます（--observer-screen と一緒に使いま"
                                       "す）。")),
         {QStringLiteral("observer-screen")}},
        {QCommandLineOption(QStringLiteral("inter-trial"),
                            translated("CommandLine",
                                       "試行と試行の間に背景だけを見せる時間（ミリ秒、0～60000"
                                       "、既定 1000）。--observer-paced と一緒に使います。"),
                            QStringLiteral("MS")),
         {QStringLiteral("observer-paced")}},
        {QCommandLineOption(QStringLiteral("list-screens"),
                            translated("CommandLine", "画面の一覧を表示して終わります。"))},
        // Luminance: measuring the screen, and the table that the measurement makes.
        {QCommandLineOption(QStringLiteral("measure-luminance"),
                            translated("CommandLine",
                                       "実験の代わりに画面の輝度を測り、階調ごとの輝度を<ファ"
                                       "イル>に書きます。"),
                            translated("CommandLine", "ファイル"))},
        {QCommandLineOption(QStringLiteral("levels"),
                            translated("CommandLine",
                                       "測る階調の数（2～256、既定 18）。0 から 255 まで等間隔"
                                       "です。"),
                            QStringLiteral("K")),
         {QStringLiteral("measure-luminance")}},
        {QCommandLineOption(QStringLiteral("luminance"),
                            translated("CommandLine",
                                       "画面の輝度表（--measure-luminance で作る表）を<ファイ"
                                       "ル>から読みます。"),
                            translated("CommandLine", "ファイル"))},
        // A group report of recorded sessions instead of an experiment.
        {QCommandLineOption(QStringLiteral("report"),
                            translated("CommandLine",
                                       "実験の代わりに、<フォルダ>の中の結果ファイルすべてから"
                                       "観察者ごとと全体の要約と図を作ります。"),
                            translated("CommandLine", "フォルダ"))},
        {QCommandLineOption(QStringLiteral("out"),
                            translated("CommandLine",
                                       "--report の要約と図を書く<フォルダ>（既定は --report "
                                       "のフォルダ）。"),
                            translated("CommandLine", "フォルダ")),
         {QStringLiteral("report")}},
        {QCommandLineOption(QStringLiteral("language"),
                            translated("CommandLine",
                                       "画面とメッセージの言語: %1。既定はシステムの"
                                       "言語で、このプログラムにない言語なら ja です。")
                                .arg(availableLanguages().join(QStringLiteral(", "))),
                            translated("CommandLine", "言語"))},
        {QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                            translated("CommandLine", "この説明を表示して終わります。"))},
        {QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                            translated("CommandLine", "版を表示して終わります。"))},
    };
    return options;
}

// The name it is known by in messages: its long one.
QString nameOf(const QCommandLineOption &option)
{
    return option.names().last();
}

CommandLine refuse(const QString &problem)
{
    CommandLine refused;
    refused.action = CommandLine::Action::Refuse;
    refused.problem = problem;
    return refused;
}

// Observer IDs and session labels become parts of file names: nothing there may name another
// folder or file, and the whole name must stay within what every filesystem allows.
enum class Label { Observer, Session };

QString labelProblem(Label what, const QString &text)
{
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]+$"));
    constexpr qsizetype longest = 64;
    const bool observer = what == Label::Observer;
    if (text.size() > longest)
        return (observer
                    ? translated("CommandLine", "観察者の ID は %1 文字までです（%2 文字あります）")
                    : translated("CommandLine",
                                 "セッションのラベルは %1 文字までです（%2 文字あります）"))
            .arg(longest)
            .arg(text.size());
    if (!label.match(text).hasMatch())
        return (observer
                    ? translated("CommandLine",
                                 "観察者の ID には英字と数字（A-Z, a-z, 0-9）だけが使えます: %1")
                    : translated("CommandLine", "セッションのラベルには英字と数字（A-Z, a-z, "
                                                "0-9）だけが使えます: %1"))
            .arg(quotedValue(text));
    return {};
}

// A whole number in decimal digits within the bounds; none otherwise.
std::optional<std::uint64_t> wholeNumber(const QString &text, std::uint64_t least,
                                         std::uint64_t most)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
    bool ok = false;
    const std::uint64_t value = text.toULongLong(&ok);
    if (!digits.match(text).hasMatch() || !ok || value < least || value > most)
        return std::nullopt;
    return value;
}

// The luminance options into `run`; the problem when they are wrong, empty otherwise. A
// measurement takes the place of an experiment: of the other options only the screen to measure
// goes with it.
QString readLuminanceOptions(const QCommandLineParser &parser, CommandLine &run)
{
    const QString luminance = QStringLiteral("luminance");
    const QString measure = QStringLiteral("measure-luminance");
    const QString levels = QStringLiteral("levels");
    if (parser.isSet(luminance)) {
        if (parser.value(luminance).isEmpty())
            return translated("CommandLine", "--luminance には輝度表のファイルを指定します");
        run.luminanceTable = parser.value(luminance);
    }
    if (!parser.isSet(measure))
        return {};
    for (const QString &name : parser.optionNames()) {
        if (name != measure && name != levels && name != QStringLiteral("observer-screen") &&
            name != QStringLiteral("language"))
            return translated("CommandLine", "--%1 は --measure-luminance と一緒には使えません")
                .arg(name);
    }
    MeasurementSettings measurement;
    measurement.file = parser.value(measure);
    if (measurement.file.isEmpty())
        return translated("CommandLine",
                          "--measure-luminance には輝度表を書くファイルを指定します");
    if (sidecarPath(measurement.file).compare(measurement.file, Qt::CaseInsensitive) == 0)
        return translated("CommandLine",
                          "--measure-luminance の表の名前は .json で終われません（その名前に"
                          "は説明のファイルを書きます）: %1")
            .arg(quotedValue(measurement.file));
    if (parser.isSet(levels)) {
        const auto count = wholeNumber(parser.value(levels), 2, 256);
        if (!count)
            return translated("CommandLine", "--levels は 2～256 の整数です: %1")
                .arg(quotedValue(parser.value(levels)));
        measurement.levels = int(*count);
    }
    run.measurement = measurement;
    return {};
}

// A report takes the place of an experiment: no option of the experiment goes with it.
CommandLine reportCommand(const QCommandLineParser &parser)
{
    const QString report = QStringLiteral("report");
    const QString out = QStringLiteral("out");
    for (const QString &name : parser.optionNames()) {
        if (name != report && name != out && name != QStringLiteral("language"))
            return refuse(
                translated("CommandLine", "--%1 は --report と一緒には使えません").arg(name));
    }
    ReportSettings settings;
    settings.folder = parser.value(report);
    settings.out = parser.isSet(out) ? parser.value(out) : settings.folder;
    if (settings.folder.isEmpty() || settings.out.isEmpty())
        return refuse(translated("CommandLine", "--report と --out にはフォルダを指定します"));
    // A BIDS dataset holds only what BIDS knows in its root: the report is a derivative of it.
    if (!parser.isSet(out) && isDataset(settings.folder)) {
        settings.dataset = settings.folder;
        settings.out = groupReportFolder(settings.folder);
    }
    // Nor in its observers' folders, which the validator then refuses; where such a report belongs
    // only the experimenter knows.
    if (const QString dataset = datasetHolding(settings.folder);
        !parser.isSet(out) && !dataset.isEmpty())
        return refuse(translated("CommandLine",
                                 "フォルダ %1 は BIDS データセット %2 の生データの中にあります。"
                                 "報告を書くフォルダを --out で指定してください")
                          .arg(settings.folder, dataset));
    CommandLine command;
    command.action = CommandLine::Action::Report;
    command.report = settings;
    return command;
}

// The argument's bytes for a message: its UTF-8 as text, every other byte as \xHH, as a shell's
// printf would take it back.
QString bytesAsWritten(const QByteArray &argument)
{
    QString shown;
    QByteArrayView rest = argument;
    while (!rest.isEmpty()) {
        const qsizetype bad = firstByteNotUtf8(rest);
        shown += QString::fromUtf8(rest.first(bad < 0 ? rest.size() : bad));
        if (bad < 0)
            break;
        shown += QStringLiteral("\\x") +
                 QStringLiteral("%1").arg(uint(uchar(rest[bad])), 2, 16, QChar(u'0')).toUpper();
        rest = rest.sliced(bad + 1);
    }
    return shown;
}

// An argument that Qt cannot hold as given, because it is not in the system's encoding (UTF-8 on
// Linux; a folder named in Latin-1 by an older system, say): Qt would put U+FFFD for its bytes, and
// the program would record into, or read, another file or folder than the one named.
QString unrepresentable(const QList<QByteArray> &arguments, qsizetype index)
{
    const QString shown = quotedValue(bytesAsWritten(arguments[index]));
    // Named by its option when it is one's value: "--record caf\xE9".
    const QString previous = index > 1 ? QString::fromLocal8Bit(arguments[index - 1]) : QString();
    for (const ProgramOption &each : programOptions()) {
        if (!each.option.valueName().isEmpty() &&
            previous == QStringLiteral("--") + nameOf(each.option))
            return translated("CommandLine",
                              "%1 の %2 は UTF-8 ではない名前です。その名前のままでは扱え"
                              "ません。UTF-8 の名前に変えてください")
                .arg(previous, shown);
    }
    return translated("CommandLine", "引数 %1 は UTF-8 ではない名前です。その名前のままでは扱え"
                                     "ません。UTF-8 の名前に変えてください")
        .arg(shown);
}

} // namespace

QStringList optionNames()
{
    QStringList names;
    for (const ProgramOption &each : programOptions())
        names << nameOf(each.option);
    return names;
}

QString helpText(const QString &program)
{
    // Written here rather than by QCommandLineParser, whose words around the options are English
    // and whose columns assume that every character is one column wide.
    const auto columns = [](const QString &text) {
        int width = 0;
        for (const QChar c : text)
            width += c.unicode() >= 0x1100 ? 2 : 1; // CJK characters take two columns
        return width;
    };
    QList<QPair<QString, QString>> lines;
    for (const ProgramOption &each : programOptions()) {
        QStringList names;
        for (const QString &name : each.option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString syntax = names.join(QStringLiteral(", "));
        if (!each.option.valueName().isEmpty())
            syntax += QStringLiteral(" <%1>").arg(each.option.valueName());
        lines.append({syntax, each.option.description()});
    }
    int widest = 0;
    for (const auto &[syntax, description] : lines)
        widest = std::max(widest, columns(syntax));
    QString text =
        translated("CommandLine", "使い方: %1 [オプション]\n\n%2\n\nオプション:\n")
            .arg(program, translated("CommandLine", "明るさの対比実験（調整法）。オプションなしで"
                                                    "起動すると、何も記録しません。"));
    for (const auto &[syntax, description] : lines)
        text += QStringLiteral("  ") + syntax + QString(widest - columns(syntax) + 2, u' ') +
                description + u'\n';
    return text;
}

CommandLine parseCommandLine(const QStringList &arguments, const QDate &today)
{
    QCommandLineParser parser;
    for (const ProgramOption &each : programOptions())
        parser.addOption(each.option);
    const auto isSet = [&parser](const char *name) {
        return parser.isSet(QString::fromLatin1(name));
    };
    const auto value = [&parser](const char *name) {
        return parser.value(QString::fromLatin1(name));
    };

    for (const ProgramOption &each : programOptions()) {
        const QString name = nameOf(each.option);
        if (!each.option.valueName().isEmpty() && arguments.size() > 1 &&
            arguments.last() == QStringLiteral("--") + name)
            return refuse(translated("CommandLine", "--%1 の後に値がありません").arg(name));
    }
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return refuse(translated("CommandLine", "知らないオプションです: %1")
                              .arg(parser.unknownOptionNames().join(QStringLiteral(", "))));
        return refuse(
            translated("CommandLine", "コマンドラインを読めません: %1").arg(parser.errorText()));
    }
    if (isSet("help") || isSet("version") || isSet("list-screens")) {
        CommandLine shown;
        shown.action = isSet("help")      ? CommandLine::Action::ShowHelp
                       : isSet("version") ? CommandLine::Action::ShowVersion
                                          : CommandLine::Action::ListScreens;
        return shown;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(translated("CommandLine", "余分な引数があります: %1")
                          .arg(parser.positionalArguments().join(u' ')));
    for (const ProgramOption &each : programOptions()) {
        const QString name = nameOf(each.option);
        if (parser.values(name).size() > 1)
            return refuse(translated("CommandLine", "--%1 が二度以上あります").arg(name));
        for (const QString &needed : each.needs) {
            const QStringList either = needed.split(u'|');
            if (parser.isSet(name) &&
                std::none_of(either.cbegin(), either.cend(),
                             [&parser](const QString &option) { return parser.isSet(option); }))
                return refuse(translated("CommandLine", "--%1 は --%2 と一緒に使います")
                                  .arg(name, either.first()));
        }
    }

    if (isSet("language") && !availableLanguages().contains(value("language")))
        return refuse(translated("CommandLine", "--language は %1 のどれかです: %2")
                          .arg(availableLanguages().join(QStringLiteral(", ")),
                               quotedValue(value("language"))));
    if (isSet("report"))
        return reportCommand(parser);

    CommandLine run;
    if (isSet("observer-screen")) {
        const auto screen = wholeNumber(value("observer-screen"), 0, 999);
        if (!screen)
            return refuse(translated("CommandLine",
                                     "--observer-screen は画面の番号です（--list-screens）: %1")
                              .arg(quotedValue(value("observer-screen"))));
        ObserverScreenSettings observerScreen;
        observerScreen.screen = int(*screen);
        if (isSet("observer-background")) {
            const auto grey = wholeNumber(value("observer-background"), 0, 255);
            if (!grey)
                return refuse(
                    translated("CommandLine", "--observer-background は 0～255 の整数です: %1")
                        .arg(quotedValue(value("observer-background"))));
            observerScreen.backgroundGrey = int(*grey);
        }
        if (isSet("observer-paced")) {
            observerScreen.pacedInterval = 1000;
            if (isSet("inter-trial")) {
                const auto interval = wholeNumber(value("inter-trial"), 0, 60000);
                if (!interval)
                    return refuse(translated("CommandLine",
                                             "--inter-trial は 0～60000 の整数（ミリ秒）です: %1")
                                      .arg(quotedValue(value("inter-trial"))));
                observerScreen.pacedInterval = int(*interval);
            }
        }
        run.observerScreen = observerScreen;
    }
    if (const QString problem = readLuminanceOptions(parser, run); !problem.isEmpty())
        return refuse(problem);
    if (run.measurement)
        return run;
    if (isSet("design")) {
        DesignSettings design;
        design.file = value("design");
        if (design.file.isEmpty())
            return refuse(translated("CommandLine", "--design には設計ファイルを指定します"));
        if (isSet("repeat")) {
            const auto repeat = wholeNumber(value("repeat"), 1, 10000);
            if (!repeat)
                return refuse(translated("CommandLine", "--repeat は 1～10000 の整数です: %1")
                                  .arg(quotedValue(value("repeat"))));
            design.options.repeat = int(*repeat);
        }
        design.options.shuffle = isSet("shuffle");
        if (isSet("seed")) {
            design.seed = wholeNumber(value("seed"), 0, largestSeed);
            if (!design.seed)
                return refuse(translated("CommandLine", "--seed は 0～%1 の整数です: %2")
                                  .arg(largestSeed)
                                  .arg(quotedValue(value("seed"))));
        }
        if (isSet("start-jitter")) {
            const auto jitter = wholeNumber(value("start-jitter"), 0, 255);
            if (!jitter)
                return refuse(translated("CommandLine", "--start-jitter は 0～255 の整数です: %1")
                                  .arg(quotedValue(value("start-jitter"))));
            design.options.startJitter = int(*jitter);
        }
        run.design = design;
    }

    if (isSet("record") && isSet("bids-dataset"))
        return refuse(translated("CommandLine", "--record と --bids-dataset は一緒には使えません"));
    if (!isSet("record") && !isSet("bids-dataset"))
        return run;
    RecordingSettings recording;
    if (isSet("record")) {
        recording.folder = value("record");
        if (recording.folder.isEmpty())
            return refuse(translated("CommandLine", "--record には記録するフォルダを指定します"));
        if (!isSet("observer"))
            return refuse(translated("CommandLine", "--record には --observer <ID> が要ります"));
    } else {
        DatasetSettings dataset{value("bids-dataset"), value("dataset-name")};
        if (dataset.root.isEmpty())
            return refuse(
                translated("CommandLine", "--bids-dataset にはデータセットのフォルダを指定します"));
        if (isSet("dataset-name") && dataset.name.trimmed().isEmpty())
            return refuse(translated("CommandLine", "--dataset-name には名前を指定します"));
        if (!isSet("observer"))
            return refuse(
                translated("CommandLine", "--bids-dataset には --observer <ID> が要ります"));
        run.dataset = dataset;
    }
    recording.observer = value("observer");
    if (const QString problem = labelProblem(Label::Observer, recording.observer);
        !problem.isEmpty())
        return refuse(problem);
    recording.session =
        isSet("session") ? value("session") : today.toString(QStringLiteral("yyyyMMdd"));
    if (const QString problem = labelProblem(Label::Session, recording.session); !problem.isEmpty())
        return refuse(problem);
    recording.resume = isSet("resume");
    if (run.dataset) {
        recording.folder = runFolder(run.dataset->root, recording.observer, recording.session);
        recording.summaryFolder =
            summaryFolder(run.dataset->root, recording.observer, recording.session);
    }
    run.recording = recording;
    return run;
}

CommandLine parseCommandLine(const QList<QByteArray> &arguments, const QDate &today)
{
    QStringList texts;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString text = QString::fromLocal8Bit(arguments[i]);
        // The program's own path is only shown, never opened.
        if (i > 0 && text.toLocal8Bit() != arguments[i])
            return refuse(unrepresentable(arguments, i));
        texts << text;
    }
    return parseCommandLine(texts, today);
}
