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
const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("この説明を表示して終わります。"));
const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("版を表示して終わります。"));

void describeOptions(QCommandLineParser &parser)
{
    parser.addOptions({recordOption, observerOption, sessionOption, helpOption, versionOption});
}

CommandLine refuse(const QString &problem)
{
    return {CommandLine::Action::Refuse, problem, std::nullopt};
}

// Labels become parts of file names: nothing there may name another folder or file.
bool isLabel(const QString &text)
{
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]+$"));
    return label.match(text).hasMatch();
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
         {&recordOption, &observerOption, &sessionOption, &helpOption, &versionOption}) {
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
    for (const QCommandLineOption &option : {recordOption, observerOption, sessionOption}) {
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
    if (parser.isSet(helpOption))
        return {CommandLine::Action::ShowHelp, {}, std::nullopt};
    if (parser.isSet(versionOption))
        return {CommandLine::Action::ShowVersion, {}, std::nullopt};
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("余分な引数があります: %1")
                          .arg(parser.positionalArguments().join(u' ')));
    for (const QCommandLineOption &option : {recordOption, observerOption, sessionOption}) {
        if (parser.values(option).size() > 1)
            return refuse(QStringLiteral("--%1 が二度以上あります").arg(option.names().first()));
    }

    if (!parser.isSet(recordOption)) {
        for (const QCommandLineOption &option : {observerOption, sessionOption}) {
            if (parser.isSet(option))
                return refuse(QStringLiteral("--%1 は --record と一緒に使います")
                                  .arg(option.names().first()));
        }
        return {};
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
    return {CommandLine::Action::Run, {}, recording};
}
