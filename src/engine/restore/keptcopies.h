#pragma once

#include "folderlisting.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The copies a destination folder keeps of one file: its plain copy and its numbered
// revisions, as a restore offers them.

// One kept copy of a file.
struct KeptCopy {
    QString name;      // in the destination folder
    qint32 number = 1; // 1 for the plain copy, n for revision n
    qint64 size = 0;
    FileTime modified;
};

// A file of the set as its destination keeps it, with every copy, the newest (highest
// number) first. relativePath: the file's path below the set's folders ("a/b.txt").
struct KeptFile {
    QString relativePath;
    QList<KeptCopy> copies;
};

// Groups the files of one destination folder by the file they are copies of. Only a set
// that keeps revisions has revision names; then report_3.doc is revision 3 of report.doc,
// unless report_3.doc is itself a file of the set (ownNames, the source's names), and a
// revision whose plain copy the retention rules removed still belongs to its file. Where
// the file system ignores letter case (ignoresCase), Report_2.doc is a revision of
// report.doc; the file is named as its newest copy names it. prefix goes before each name
// in relativePath. Sorted by path, letter case ignored.
QList<KeptFile> keptFilesOf(const QList<ListedFile> &folderFiles, bool keepsRevisions, bool ignoresCase,
                            const QSet<QString> &ownNames = {}, const QString &prefix = QString());

// The copy that was current at moment (seconds since the epoch, UTC): the newest copy
// whose modification time is not later; none where every copy is later (the file did not
// exist yet). Without a moment, the newest copy.
std::optional<KeptCopy> copyAsOf(const KeptFile &file, std::optional<qint64> moment);
