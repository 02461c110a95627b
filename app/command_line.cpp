#include "app/command_line.h"

#include <QCommandLineParser>
#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QCommandLineOption
    recordOption(QStringLiteral("record"),
                 QStringLiteral("試行ごとの結果を<フォルダ>に記録します（なければ作ります）。"),
                 QStringLiteral("フォルダ"));
const QCommandLineOption
    observerOption(QStringLiteral("observer"),
                   QStringLiteral("観察者の ID（英字と数字だけ）。--record には必ず添えます。"),
                   QStringLiteral("ID"));
const QCommandLineOption sessionOption(
    QStringLiteral("session"),
    QStringLiteral("セッションのラベル（英字と数字だけ）。既定は今日の日付（例 20261215）。"),
    QStringLiteral("ラベル"));
const QCommandLineOption designOption(
    QStringLiteral("design"),
    QStringLiteral("試行を<ファイル>の表から作ります（タブ区切り、.csv ならカンマ区切り）。"),
    QStringLiteral("ファイル"));
const QCommandLineOption repeatOption(QStringLiteral("repeat"),
                                      QStringLiteral("表を<回数>回繰り返します（既定 1）。"),
                                      QStringLiteral("回数"));
const QCommandLineOption shuffleOption(QStringLiteral("shuffle"),
                                       QStringLiteral("繰り返しごとに試行の順を混ぜます。"));
const QCommandLineOption
    seedOption(QStringLiteral("seed"),
               QStringLiteral("混ぜ方と初期値のずらし方を決める種（0～9007199254740991）。"
                              "省くと種を選んで記録します。"),
               QStringLiteral("種"));
const QCommandLineOption jitterOption(
    QStringLiteral("start-jitter"),
    QStringLiteral("各試行の初期値を -<K>～<K> の整数だけずらします（0～255 に収めます）。"),
    QStringLiteral("K"));
const QCommandLineOption resumeOption(
    QStringLiteral("resume"),
    QStringLiteral("同じ観察者とセッションの最後の記録を、途切れた試行から続けます。"));
const QCommandLineOption observerScreenOption(
    QStringLiteral("observer-screen"),
    QStringLiteral("刺激だけを画面<番号>に全画面で見せます（番号は --list-screens）。"),
    QStringLiteral("番号"));
const QCommandLineOption
    observerBackgroundOption(QStringLiteral("observer-background"),
                             QStringLiteral("観察者の画面の背景の明るさ（0～255、既定 128）。"),
                             QStringLiteral("V"));
const QCommandLineOption listScreensOption(QStringLiteral("list-screens"),
                                           QStringLiteral("画面の一覧を表示して終わります。"));
const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("この説明を表示して終わります。"));
const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("版を表示して終わります。"));

void describeOptions(QCommandLineParser &parser)
{
    parser.addOptions({recordOption, observerOption, sessionOption, designOption, repeatOption,
                       shuffleOption, seedOption, jitterOption, resumeOption, observerScreenOption,
                       observerBackgroundOption, listScreensOption, helpOption, versionOption});
}

CommandLine refuse(const QString &problem)
{
    CommandLine refused;
    refused.action = CommandLine::Action::Refuse;
    refused.problem = problem;
    return refused;
}

// Labels become parts of file names: nothing there may name another folder or file.
bool isLabel(const QString &text)
{
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]+$"));
    return label.match(text).hasMatch();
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

} // namespace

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
    for (const QCommandLineOption *option :
         {&recordOption, &observerOption, &sessionOption, &designOption, &repeatOption,
          &shuffleOption, &seedOption, &jitterOption, &resumeOption, &helpOption, &versionOption}) {
        QStringList names;
        for (const QString &name : option->names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString syntax = names.join(QStringLiteral(", "));
        if (!option->valueName().isEmpty())
            syntax += QStringLiteral(" <%1>").arg(option->valueName());
        lines.append({syntax, option->description()});
    }
    int widest = 0;
    for (const auto &[syntax, description] : lines)
        widest = std::max(widest, columns(syntax));
    QString text = QStringLiteral("使い方: %1 [オプション]\n\n%2\n\nオプション:\n")
                       .arg(program, QStringLiteral("明るさの対比実験（調整法）。オプションなしで"
                                                    "起動すると、何も記録しません。"));
    for (const auto &[syntax, description] : lines)
        text += QStringLiteral("  ") + syntax + QString(widest - columns(syntax) + 2, u' ') +
                description + u'\n';
    return text;
}

CommandLine parseCommandLine(const QStringList &arguments, const QDate &today)
{
    QCommandLineParser parser;
    describeOptions(parser);
    const QList<QCommandLineOption> valueOptions{recordOption, observerOption, sessionOption,
                                                 designOption, repeatOption,   seedOption,
                                                 jitterOption};
    for (const QCommandLineOption &option : valueOptions) {
        if (arguments.size() > 1 &&
            arguments.last() == QStringLiteral("--") + option.names().first())
            return refuse(QStringLiteral("--%1 の後に値がありません").arg(option.names().first()));
    }
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return refuse(QStringLiteral("知らないオプションです: %1")
                              .arg(parser.unknownOptionNames().join(QStringLiteral(", "))));
        return refuse(QStringLiteral("コマンドラインを読めません: %1").arg(parser.errorText()));
    }
    if (parser.isSet(helpOption) || parser.isSet(versionOption) ||
        parser.isSet(listScreensOption)) {
        CommandLine shown;
        shown.action = parser.isSet(helpOption)      ? CommandLine::Action::ShowHelp
                       : parser.isSet(versionOption) ? CommandLine::Action::ShowVersion
                                                     : CommandLine::Action::ListScreens;
        return shown;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("余分な引数があります: %1")
                          .arg(parser.positionalArguments().join(u' ')));
    for (const QCommandLineOption &option : valueOptions) {
        if (parser.values(option).size() > 1)
            return refuse(QStringLiteral("--%1 が二度以上あります").arg(option.names().first()));
    }

    CommandLine run;
    if (parser.isSet(observerScreenOption)) {
        const auto screen = wholeNumber(parser.value(observerScreenOption), 0, 999);
        if (!screen)
            return refuse(
                QStringLiteral("--observer-screen は画面の番号です（--list-screens）: '%1'")
                    .arg(parser.value(observerScreenOption)));
        ObserverScreenSettings observerScreen;
        observerScreen.screen = int(*screen);
        if (parser.isSet(observerBackgroundOption)) {
            const auto grey = wholeNumber(parser.value(observerBackgroundOption), 0, 255);
            if (!grey)
                return refuse(QStringLiteral("--observer-background は 0～255 の整数です: '%1'")
                                  .arg(parser.value(observerBackgroundOption)));
            observerScreen.backgroundGrey = int(*grey);
        }
        run.observerScreen = observerScreen;
    } else if (parser.isSet(observerBackgroundOption)) {
        return refuse(
            QStringLiteral("--observer-background は --observer-screen と一緒に使います"));
    }
    if (!parser.isSet(designOption)) {
        for (const QCommandLineOption &option :
             {repeatOption, shuffleOption, seedOption, jitterOption, resumeOption}) {
            if (parser.isSet(option))
                return refuse(QStringLiteral("--%1 は --design と一緒に使います")
                                  .arg(option.names().first()));
        }
    } else {
        DesignSettings design;
        design.file = parser.value(designOption);
        if (design.file.isEmpty())
            return refuse(QStringLiteral("--design には設計ファイルを指定します"));
        if (parser.isSet(repeatOption)) {
            const auto repeat = wholeNumber(parser.value(repeatOption), 1, 10000);
            if (!repeat)
                return refuse(QStringLiteral("--repeat は 1～10000 の整数です: '%1'")
                                  .arg(parser.value(repeatOption)));
            design.options.repeat = int(*repeat);
        }
        design.options.shuffle = parser.isSet(shuffleOption);
        if (parser.isSet(seedOption)) {
            design.seed = wholeNumber(parser.value(seedOption), 0, largestSeed);
            if (!design.seed)
                return refuse(QStringLiteral("--seed は 0～%1 の整数です: '%2'")
                                  .arg(largestSeed)
                                  .arg(parser.value(seedOption)));
        }
        if (parser.isSet(jitterOption)) {
            const auto jitter = wholeNumber(parser.value(jitterOption), 0, 255);
            if (!jitter)
                return refuse(QStringLiteral("--start-jitter は 0～255 の整数です: '%1'")
                                  .arg(parser.value(jitterOption)));
            design.options.startJitter = int(*jitter);
        }
        design.resume = parser.isSet(resumeOption);
        if (design.resume && !parser.isSet(recordOption))
            return refuse(QStringLiteral("--resume は --record と一緒に使います"));
        run.design = design;
    }

    if (!parser.isSet(recordOption)) {
        for (const QCommandLineOption &option : {observerOption, sessionOption}) {
            if (parser.isSet(option))
                return refuse(QStringLiteral("--%1 は --record と一緒に使います")
                                  .arg(option.names().first()));
        }
        return run;
    }
    RecordingSettings recording;
    recording.folder = parser.value(recordOption);
    if (recording.folder.isEmpty())
        return refuse(QStringLiteral("--record には記録するフォルダを指定します"));
    if (!parser.isSet(observerOption))
        return refuse(QStringLiteral("--record には --observer <ID> が要ります"));
    recording.observer = parser.value(observerOption);
    if (!isLabel(recording.observer))
        return refuse(QStringLiteral("観察者の ID には英字と数字（A-Z, a-z, 0-9）だけが使えます: "
                                     "'%1'")
                          .arg(recording.observer));
    recording.session = parser.isSet(sessionOption) ? parser.value(sessionOption)
                                                    : today.toString(QStringLiteral("yyyyMMdd"));
    if (!isLabel(recording.session))
        return refuse(QStringLiteral("セッションのラベルには英字と数字（A-Z, a-z, 0-9）だけが使え"
                                     "ます: '%1'")
                          .arg(recording.session));
    run.recording = recording;
    return run;
}
