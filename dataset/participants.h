#pragma once

// A BIDS dataset's participants.tsv: a header whose first column is participant_id, then one row
// per participant (sub-<observer>), in whatever columns a lab adds after it.

#include <QByteArray>
#include <QString>

#include <optional>

// The table's name in the dataset's root.
[[nodiscard]] QString participantsPath(const QString &root);

// The header of a table that has no participant yet.
[[nodiscard]] QByteArray emptyParticipants();

// The dataset's table as it stands; none when there is none. Throws a Failure naming the file
// when it cannot be read or is not such a table.
[[nodiscard]] std::optional<QByteArray> readParticipants(const QString &root);

// Why the bytes are not such a table (not UTF-8, no header, another first column, a row with
// another number of cells than the header); empty when they are.
[[nodiscard]] QString participantsProblem(const QByteArray &table);

// The table with a row for sub-<observer> after the others, `n/a` in every column but the first
// and in the file's own line ends; the table as it is when it has that row already.
[[nodiscard]] QByteArray withParticipant(const QByteArray &table, const QString &observer);

// Adds the observer's row to the dataset's participants.tsv where it has none, under the
// dataset's lock, the new table written whole and renamed over the old one: two programs that
// add observers at the same moment add both, and a reader never finds half a table. Makes the
// table when it is missing. Adds, before it, the row of any other observer whose run is in the
// dataset, recorded by no program any more, without a row: one that a killed program or a full
// disk left out. Throws a Failure naming the file and the reason.
void addParticipant(const QString &root, const QString &observer);
