#include "dataset/dataset_files.h"

#include "dataset/dataset_lock.h"
#include "dataset/participants.h"
#include "platform/failure.h"
#include "platform/translation.h"
#include "platform/whole_file.h"
#include "run_format/sidecar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

// The version of BIDS whose rules the files follow, as the validator the tests run knows it.
const QString bidsVersion = QStringLiteral("1.9.0");

QString inRoot(const QString &root, const QString &path)
{
    return QDir(root).filePath(path);
}

QString descriptionPath(const QString &root)
{
    return inRoot(root, QStringLiteral("dataset_description.json"));
}

QString derivativesFolder(const QString &root)
{
    return inRoot(root, QStringLiteral("derivatives/lightness"));
}

QString derivativeDescriptionPath(const QString &root)
{
    return descriptionPath(derivativesFolder(root));
}

QString taskPath(const QString &root)
{
    return inRoot(root, QStringLiteral("task-lightness_beh.json"));
}

QString participantsDictionaryPath(const QString &root)
{
    return inRoot(root, QStringLiteral("participants.json"));
}

Failure unreadable(const QString &path, const QString &why)
{
    return Failure(translated("DatasetFiles", "ファイル %1 を読めません: %2").arg(path, why));
}

// The JSON object in the file at `path`; none when nothing stands there. Throws a Failure naming
// the file when it cannot be read or holds no such object.
std::optional<QJsonObject> readObject(const QString &path)
{
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(path, file.errorString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw unreadable(path, translated("DatasetFiles", "%1 バイト目: %2")
                                   .arg(error.offset + 1)
                                   .arg(error.errorString()));
    if (!document.isObject())
        throw unreadable(path,
                         translated("DatasetFiles", "JSON のオブジェクト（{ … }）ではありません"));
    return document.object();
}

// What BIDS requires of a description, and the kind of dataset it must say it is: one that says
// none is raw.
void checkDescription(const QString &path, const QJsonObject &description, const QString &type)
{
    for (const QString &key : {QStringLiteral("Name"), QStringLiteral("BIDSVersion")}) {
        if (!description.value(key).isString())
            throw unreadable(path, translated("DatasetFiles", "%1（文字列）がありません").arg(key));
    }
    const QJsonValue declared = description.value(QStringLiteral("DatasetType"));
    if (declared.isUndefined() ? type != QStringLiteral("raw") : declared != type)
        throw unreadable(path,
                         translated("DatasetFiles", "DatasetType が %1 ではありません").arg(type));
}

QJsonArray generatedBy(const QString &what)
{
    return {QJsonObject{{QStringLiteral("Name"), QStringLiteral("lightness")},
                        {QStringLiteral("Version"), QStringLiteral(LIGHTNESS_VERSION)},
                        {QStringLiteral("Description"), what}}};
}

QByteArray jsonBytes(const QJsonObject &json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

QByteArray derivativeDescription(const QString &sourceName)
{
    return jsonBytes({
        {QStringLiteral("Name"), QStringLiteral("%1: lightness summaries").arg(sourceName)},
        {QStringLiteral("BIDSVersion"), bidsVersion},
        {QStringLiteral("DatasetType"), QStringLiteral("derivative")},
        {QStringLiteral("GeneratedBy"),
         generatedBy(QStringLiteral("Each run's summary by condition (_summary.tsv, its columns "
                                    "described in _summary.json) and its pictures (_summary.svg, "
                                    "_summary.png), rewritten after every trial; the group "
                                    "report of every run in group/."))},
    });
}

// What every run's sidecar holds alike, whatever its columns: the task, and the columns that
// every run has. A column that only some runs have (a design's, the observer's screen's, the
// luminance's) stays in their own sidecars, so that the file never describes a column that a run
// lacks; and it is the same for every run, so it is never rewritten as runs of other columns come.
QJsonObject sharedByEveryRun()
{
    const QJsonObject sidecar = sidecarJson(RunDescription{});
    QJsonObject shared = columnDictionary(resultColumns());
    for (const QString &key : {QStringLiteral("TaskName"), QStringLiteral("TaskDescription")})
        shared.insert(key, sidecar.value(key));
    return shared;
}

// What a run may leave to the task's file, as that file holds it: the task's name and description
// and the description of any column the program writes. A run whose own differs keeps its own.
QJsonObject inheritable(const QJsonObject &task)
{
    QStringList keys{QStringLiteral("TaskName"), QStringLiteral("TaskDescription")};
    for (const ResultColumn &column : resultColumns({true, true, true}))
        keys << column.name;
    QJsonObject inherited;
    for (const QString &key : std::as_const(keys)) {
        if (task.contains(key))
            inherited.insert(key, task.value(key));
    }
    return inherited;
}

QString nameOf(const DatasetSettings &dataset)
{
    if (!dataset.name.isEmpty())
        return dataset.name;
    return QFileInfo(QDir::cleanPath(QDir(dataset.root).absolutePath())).fileName();
}

// The dataset's own files as they stand, each checked.
struct FoundFiles
{
    std::optional<QJsonObject> description;
    std::optional<QJsonObject> task;
    bool participants = false;
    std::optional<QJsonObject> participantsDictionary;
    std::optional<QJsonObject> derivativeDescription;
};

FoundFiles readDatasetFiles(const DatasetSettings &dataset)
{
    const QString &root = dataset.root;
    FoundFiles found;
    found.description = readObject(descriptionPath(root));
    if (found.description)
        checkDescription(descriptionPath(root), *found.description, QStringLiteral("raw"));
    else if (nameOf(dataset).isEmpty())
        throw Failure(translated("DatasetFiles",
                                 "フォルダ %1 の名前からはデータセットの名前を決められません。"
                                 "--dataset-name で名前を指定してください")
                          .arg(root));
    found.task = readObject(taskPath(root));
    found.participants = readParticipants(root).has_value();
    found.participantsDictionary = readObject(participantsDictionaryPath(root));
    found.derivativeDescription = readObject(derivativeDescriptionPath(root));
    if (found.derivativeDescription)
        checkDescription(derivativeDescriptionPath(root), *found.derivativeDescription,
                         QStringLiteral("derivative"));
    return found;
}

void createFolder(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error || !QFileInfo(folder).isDir())
        throw Failure(translated("DatasetFiles", "データセットのフォルダ %1 を作成できません: %2")
                          .arg(folder, error
                                           ? QString::fromLocal8Bit(error.message())
                                           : translated("DatasetFiles", "フォルダではありません")));
}

} // namespace

QString runFolder(const QString &root, const QString &observer, const QString &session)
{
    return inRoot(root, QStringLiteral("sub-%1/ses-%2/beh").arg(observer, session));
}

QString summaryFolder(const QString &root, const QString &observer, const QString &session)
{
    return runFolder(derivativesFolder(root), observer, session);
}

QString groupReportFolder(const QString &root)
{
    return inRoot(derivativesFolder(root), QStringLiteral("group"));
}

bool isDataset(const QString &folder)
{
    return QFileInfo(descriptionPath(folder)).isFile();
}

QString datasetHolding(const QString &folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // The nearest dataset around it decides: a folder of another dataset's derivatives is not raw
    // data.
    for (QString above = QFileInfo(path).path(); above != QFileInfo(above).path();
         above = QFileInfo(above).path()) {
        if (isDataset(above))
            return QDir(above).relativeFilePath(path).startsWith(QStringLiteral("sub-"))
                       ? above
                       : QString();
    }
    return {};
}

void checkDataset(const DatasetSettings &dataset)
{
    (void)readDatasetFiles(dataset);
}

QJsonObject prepareDataset(const DatasetSettings &dataset)
{
    const QString &root = dataset.root;
    createFolder(root);
    const DatasetLock lock(root);
    // Every file is read and checked before any is written.
    const FoundFiles found = readDatasetFiles(dataset);
    // What a program killed while it replaced one of them left: under the lock, nobody else is
    // writing one.
    for (const QString &path : {descriptionPath(root), taskPath(root), participantsPath(root),
                                participantsDictionaryPath(root), derivativeDescriptionPath(root)})
        removeLeftoversBeside(path);
    const QString name = found.description
                             ? found.description->value(QStringLiteral("Name")).toString()
                             : nameOf(dataset);
    if (!found.description)
        replaceWholeFile(
            descriptionPath(root),
            jsonBytes({
                {QStringLiteral("Name"), name},
                {QStringLiteral("BIDSVersion"), bidsVersion},
                {QStringLiteral("DatasetType"), QStringLiteral("raw")},
                {QStringLiteral("GeneratedBy"),
                 generatedBy(QStringLiteral("Recorded the runs of the task lightness: "
                                            "lightness contrast by the method of adjustment."))},
            }));
    if (!found.task)
        replaceWholeFile(taskPath(root), jsonBytes(sharedByEveryRun()));
    if (!found.participants)
        replaceWholeFile(participantsPath(root), emptyParticipants());
    if (!found.participantsDictionary)
        replaceWholeFile(
            participantsDictionaryPath(root),
            jsonBytes({{QStringLiteral("participant_id"),
                        QJsonObject{{QStringLiteral("LongName"), QStringLiteral("Participant ID")},
                                    {QStringLiteral("Description"),
                                     QStringLiteral("sub- and the observer's ID, as given to the "
                                                    "program (--observer).")}}}}));
    if (!found.derivativeDescription) {
        createFolder(derivativesFolder(root));
        replaceWholeFile(derivativeDescriptionPath(root), derivativeDescription(name));
    }
    return inheritable(found.task.value_or(sharedByEveryRun()));
}

void prepareDerivatives(const QString &root)
{
    const QString path = derivativeDescriptionPath(root);
    createFolder(derivativesFolder(root));
    const DatasetLock lock(root);
    if (const std::optional<QJsonObject> found = readObject(path)) {
        checkDescription(path, *found, QStringLiteral("derivative"));
        return;
    }
    // Named after the dataset it is made from; the report needs nothing else of its description.
    QString name = nameOf({root, {}});
    try {
        if (const std::optional<QJsonObject> source = readObject(descriptionPath(root));
            source && source->value(QStringLiteral("Name")).isString())
            name = source->value(QStringLiteral("Name")).toString();
    } catch (const Failure &) {
        // A description that cannot be read is the folder's affair: the report still has a name.
    }
    replaceWholeFile(path, derivativeDescription(name));
}
