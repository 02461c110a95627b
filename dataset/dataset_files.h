#pragma once

// Recording straight into a BIDS dataset: where a run's files go in it, and the files of the
// dataset itself (its description, what every run of the task shares, its participants' table and
// its dictionary, and the derivative dataset that holds the summaries), read and kept where they
// are, made where they are not.

#include <QJsonObject>
#include <QString>

struct DatasetSettings
{
    QString root;
    QString name; // the Name of a description made here; empty: the root folder's name
};

// A run's results and sidecar: sub-<observer>/ses-<session>/beh/ in the dataset.
[[nodiscard]] QString runFolder(const QString &root, const QString &observer,
                                const QString &session);
// Its summary and pictures: the same folders in the derivative dataset, derivatives/lightness/.
[[nodiscard]] QString summaryFolder(const QString &root, const QString &observer,
                                    const QString &session);
// The group report of the dataset's runs: derivatives/lightness/group/.
[[nodiscard]] QString groupReportFolder(const QString &root);
// Whether the folder is a BIDS dataset's root: it holds a dataset_description.json.
[[nodiscard]] bool isDataset(const QString &folder);
// The root of the BIDS dataset whose raw data hold the folder (an observer's folder, sub-…, or one
// inside it), where nothing but the dataset's own files may stand; empty when none does.
[[nodiscard]] QString datasetHolding(const QString &folder);

// Reads and checks the dataset's own files that are there (dataset_description.json,
// task-lightness_beh.json, participants.tsv, participants.json and the derivative dataset's
// dataset_description.json); writes nothing. Throws a Failure naming the first that cannot be read
// or is not as BIDS has it, or saying that a description to be made has no name.
void checkDataset(const DatasetSettings &dataset);

// The same under the dataset's lock, and then makes those that are missing, the root folder too,
// each written whole: a dataset without a run is valid. Returns what every run's sidecar inherits
// from task-lightness_beh.json, as the file holds it: the task's name and description and the
// description of any column the program writes. Throws a Failure naming the folder or file.
[[nodiscard]] QJsonObject prepareDataset(const DatasetSettings &dataset);

// The derivative dataset's description alone, made when missing, for a group report in it.
void prepareDerivatives(const QString &root);
