/*
 * Helpers for file names: the last part of a path, a name with a revision number put before its
 * extension, and the position of a text in a string list.
 */
#include "filenames.h"

#include <QDir>

QString fileNameOf(const QString &sPath)
{
    // QDir::separator() is the platform's native separator, so a path with only the other
    // separator, or with none, comes back whole.
    const qsizetype separator = sPath.lastIndexOf(QDir::separator());
    return separator < 0 ? sPath : sPath.mid(separator + 1);
}

QString revisionFileName(const QString &sName, qint32 n)
{
    const QString suffix = QLatin1Char('_') + QString::number(n);
    // The last dot counts: "a.tar.gz" with 3 gives "a.tar_3.gz", "README" gives "README_3", and
    // ".bashrc" (dot at 0) gives "_3.bashrc".
    const qsizetype dot = sName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return sName + suffix;
    return sName.left(dot) + suffix + sName.mid(dot);
}

int findListItem(const QStringList &list, const QString &text, bool caseSensitive)
{
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(text, sensitivity) == 0)
            return int(i);
    }
    // Also the result for an empty list.
    return -1;
}
