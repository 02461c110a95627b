#include "report/results_reader.h"

#include "platform/translation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

const QRegularExpression resultsName(QStringLiteral(
    "^sub-([A-Za-z0-9]+)_ses-([A-Za-z0-9]+)_task-lightness_run-([0-9]+)_beh\\.tsv$"));

// Longer than any line or sidecar the program writes: a row's numbers take a few hundred bytes and
// its condition label comes from a design file of at most 10 MiB. Anything longer is damage, and
// is read no further, so that it never has to be held whole.
constexpr qint64 longestLine = 16 * 1024 * 1024;

QString pathText(const std::filesystem::path &path)
{
    return QDir::fromNativeSeparators(QString::fromStdU16String(path.u16string()));
}

void findIn(const std::filesystem::path &folder, QList<FoundResults> &found)
{
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::filesystem::path &path = entry->path();
        const QString name = QString::fromStdU16String(path.filename().u16string());
        if (name.startsWith(u'.'))
            continue;
        std::error_code statusError;
        const std::filesystem::file_status own = entry->symlink_status(statusError);
        if (std::filesystem::is_directory(own)) {
            findIn(path, found);
            continue;
        }
        if (!resultsName.match(name).hasMatch())
            continue;
        const std::filesystem::file_status target = entry->status(statusError);
        if (std::filesystem::is_regular_file(target))
            found.append({pathText(path), {}});
        else if (std::filesystem::is_symlink(own) && !std::filesystem::exists(target))
            found.append({pathText(path),
                          translated("ResultsReader", "リンクの先がありません（%1）")
                              .arg(pathText(std::filesystem::read_symlink(path, statusError)))});
        else
            found.append({pathText(path), translated("ResultsReader", "ファイルではありません")});
    }
    if (error)
        found.append({pathText(folder), translated("ResultsReader", "フォルダを開けません: %1")
                                            .arg(QString::fromLocal8Bit(error.message()))});
}

// Reads the next line into `line`, its end kept; false at the end of the file. A line longer than
// `longestLine` is read only a little past it, never whole.
bool readLine(QFile &file, QByteArray &line)
{
    constexpr qsizetype piece = 64 * 1024;
    line.resize(0); // its room kept for the next
    while (!file.atEnd() && !line.endsWith('\n') && line.size() <= longestLine) {
        const qsizetype start = line.size();
        line.resize(start + piece + 1);
        const qint64 read = file.readLine(line.data() + start, piece + 1);
        line.resize(start + std::max<qint64>(read, 0));
        if (read <= 0)
            break;
    }
    return !line.isEmpty();
}

QString lineText(QByteArrayView line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

QList<FoundResults> findResultsFiles(const QString &folder)
{
    QList<FoundResults> found;
    findIn(std::filesystem::path(folder.toStdU16String()), found);
    std::sort(found.begin(), found.end(),
              [](const FoundResults &a, const FoundResults &b) { return a.path < b.path; });
    return found;
}

ReadResults readResults(const QString &path)
{
    ReadResults read;
    const auto leftOut = [&read](const QString &problem) {
        read.problem = problem;
        read.settings = {};
        return read;
    };
    const QRegularExpressionMatch name = resultsName.match(QFileInfo(path).fileName());
    read.observer = name.captured(1);

    const QString sidecarPath =
        path.chopped(int(QStringLiteral(".tsv").size())) + QStringLiteral(".json");
    QFile sidecarFile(sidecarPath);
    if (!sidecarFile.open(QIODevice::ReadOnly))
        return leftOut(translated("ResultsReader", "サイドカー %1 を読めません: %2")
                           .arg(sidecarPath, sidecarFile.errorString()));
    if (sidecarFile.size() > longestLine)
        return leftOut(translated("ResultsReader",
                                  "サイドカー %1 がこのプログラムの書くどのサイドカーより大きく、"
                                  "壊れています")
                           .arg(sidecarPath));
    QJsonParseError error;
    const QJsonDocument sidecar = QJsonDocument::fromJson(sidecarFile.readAll(), &error);
    if (!sidecar.isObject())
        return leftOut(
            translated("ResultsReader", "サイドカー %1 が JSON のオブジェクトではありません: %2")
                .arg(sidecarPath, error.errorString()));
    const QString observer = sidecar.object().value(QStringLiteral("Observer")).toString();
    if (observer != read.observer)
        return leftOut(translated("ResultsReader",
                                  "サイドカーの観察者（%1）がファイル名の観察者（%2）と違います")
                           .arg(observer, read.observer));
    const QString started = sidecar.object().value(QStringLiteral("StartTime")).toString();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return leftOut(translated("ResultsReader", "読めません: %1").arg(file.errorString()));
    QByteArray line;
    int number = 0;
    const auto nextLine = [&] {
        ++number;
        return readLine(file, line);
    };
    const auto tooLong = [&] { return line.size() > longestLine; };
    const auto damaged = [&] {
        return leftOut(
            translated("ResultsReader",
                       "%1 行目がこのプログラムの書くどの行より長く（%2 MiB を超えます）、"
                       "壊れています")
                .arg(number)
                .arg(longestLine / (1024 * 1024)));
    };

    const bool first = nextLine();
    if (tooLong())
        return damaged();
    const QStringList header = first ? lineText(line).split(u'\t') : QStringList();
    QStringList missing;
    for (const ResultColumn &column :
         resultColumns({header.contains(QStringLiteral("design_row"))})) {
        if (!header.contains(column.name))
            missing << column.name;
    }
    if (!missing.isEmpty())
        return leftOut(translated("ResultsReader", "このプログラムの列がありません（%1）")
                           .arg(missing.join(QStringLiteral(", "))));
    QCryptographicHash rows(QCryptographicHash::Sha256);
    while (nextLine()) {
        if (tooLong())
            return damaged();
        const QString text = lineText(line);
        if (text.isEmpty())
            continue;
        const std::optional<TrialRow> row = rowFromTsv(header, text);
        if (!row)
            return leftOut(
                translated("ResultsReader", "%1 行目が試行の行として読めません").arg(number));
        read.settings.add(*row);
        if (started.isEmpty())
            rows.addData(line);
        ++read.trials;
    }
    if (file.error() != QFileDevice::NoError)
        return leftOut(translated("ResultsReader", "読めません: %1").arg(file.errorString()));
    read.run = QStringList{read.observer, name.captured(2), name.captured(3),
                           started.isEmpty() ? QString::fromLatin1(rows.result().toHex()) : started}
                   .join(u'\t');
    return read;
}
