/*
 * Path helpers: split a path into the file's name or its folder, and search a string list for a
 * text with or without letter case.
 */
#include "filenames.h"

#include <QDir>

QString fileNameOf(const QString &sPath)
{
    const qsizetype separator = sPath.lastIndexOf(QDir::separator());
    return separator < 0 ? sPath : sPath.mid(separator + 1);
}

QString folderOf(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so left(0) is empty; for "/data/a.txt" the slash is at
    // 5, giving left(6) = "/data/".
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

int findListItem(const QStringList &list, const QString &text, bool caseSensitive)
{
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(text, sensitivity) == 0)
            return int(i);
    }
    return -1;
}
