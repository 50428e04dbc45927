#pragma once

#include "folderlisting.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The files whose names a file system that ignores letter case takes as one
// ("Report.txt" and "report.txt"): for each such name, the other names of its group.
QHash<QString, QStringList> caseTwins(const QList<ListedFile> &files);

// Why a copy whose name has twins is not made: copied one after the other, the later
// would silently replace the earlier.
QString caseCollisionReason(const QStringList &twins);
