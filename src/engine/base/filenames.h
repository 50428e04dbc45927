#pragma once

#include <QString>
#include <QStringList>

// The part of a path after its last native separator ("/"); a path ending with the
// separator gives the empty text, a path without one is returned whole.
QString fileNameOf(const QString &sPath);

// The part of a path up to and with its last separator: the folder it names a file in
// ("/data/a.txt" -> "/data/"); empty for a path without one.
QString folderOf(const QString &path);

// The position of the first entry equal to text, or -1. Without caseSensitive letter case
// is ignored.
int findListItem(const QStringList &list, const QString &text, bool caseSensitive);
