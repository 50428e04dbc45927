#pragma once

#include "keptcopies.h"
#include "restorecatalog.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What a restore is asked to do.
struct RestoreRequest {
    // The moment whose copies come back (seconds since the epoch, UTC); none: the newest.
    std::optional<qint64> asOf;
    // The folder the files go to under their paths relative to the set, ending with "/";
    // empty: back to the places they came from.
    QString toFolder;
    // Wildcard patterns of relative paths ("*.doc", "letters/*"), letter case ignored;
    // none: every file. paths, when not empty, picks exact relative paths instead.
    QStringList patterns;
    QSet<QString> paths;
    // A file standing at a target in the chosen folder is replaced (else the file fails).
    bool replaceExisting = false;
};

// How the file a restore replaces is kept first.
enum class Keeping {
    None,         // nothing stands there, or it is the restored copy already
    AsRevision,   // copied into the destination as the file's next revision
    RenamedBeside // renamed beside itself: "name (before restore YYYY-MM-DD HHMM).ext"
};

// One file a restore writes.
struct RestoreItem {
    QString relativePath;
    KeptCopy copy;
    QString copyPath;      // the kept copy's full path
    QString target;        // where it is written
    bool replaces = false; // a file stands at target and is replaced (after it is kept, where asked)
    Keeping keeping = Keeping::None;
    QString keptAs;  // RenamedBeside: the new path; AsRevision: the destination folder it goes to
    QString refusal; // set when the file is not written: why
};

// Everything a restore does, worked out before it writes anything; a dry run prints it.
struct RestorePlan {
    QString destinationFolder; // the catalog's
    QString targetFolder;      // toFolder, or the set's original folder
    QList<RestoreItem> items;
    QStringList absent;       // the chosen files that did not exist yet at the moment asked
    QStringList alreadyThere; // restored already: the target holds the same size and time
    qsizetype keptCount() const;
    qsizetype refusedCount() const;
};

// The name under which a file replaced by a restore is kept beside itself:
// "report (before restore 2024-05-02 1430).doc", the moment in local time.
QString beforeRestoreName(const QString &name, const QDateTime &moment);

// Plans a restore from catalog. Targets are looked at through folder handles opened below
// the target folder. now: the moment written into names kept beside themselves.
RestorePlan planRestore(const RestoreCatalog &catalog, const RestoreRequest &request, const QDateTime &now);

// Parses "YYYY-MM-DD HH:MM" (local time) into seconds since the epoch; none when malformed.
std::optional<qint64> parseRestoreMoment(const QString &text);
