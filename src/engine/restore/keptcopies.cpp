/*
 * Groups a destination folder's listed files into kept files, each holding its copies newest
 * first, and picks the copy that was current at a given moment. keptFilesOf groups by plain name,
 * case-folded when the file system ignores case, and reads revision numbers from names only for
 * sets that keep revisions.
 */
#include "keptcopies.h"

#include "revisionnames.h"

#include <QHash>

#include <algorithm>

QList<KeptFile> keptFilesOf(const QList<ListedFile> &folderFiles, bool keepsRevisions, bool ignoresCase,
                            const QSet<QString> &ownNames, const QString &prefix)
{
    const auto key = [ignoresCase](const QString &name) { return ignoresCase ? name.toCaseFolded() : name; };
    QSet<QString> own;
    for (const QString &name : ownNames)
        own.insert(key(name));
    QHash<QString, qsizetype> byKey;
    QList<KeptFile> files;
    for (const ListedFile &listed : folderFiles) {
        QString plain = listed.name;
        qint32 number = 1;
        // A source name is never read as a revision, so report_3.doc stays its own file when the
        // set has a file of that name.
        if (keepsRevisions && !own.contains(key(listed.name))) {
            QString parsedPlain;
            qint32 parsedNumber = 0;
            if (parseRevisionName(listed.name, parsedPlain, parsedNumber)) {
                plain = parsedPlain;
                number = parsedNumber;
            }
        }
        const QString fileKey = key(plain);
        auto found = byKey.constFind(fileKey);
        if (found == byKey.constEnd()) {
            found = byKey.insert(fileKey, files.size());
            files.append({prefix + plain, {}});
        }
        files[*found].copies.append({listed.name, number, listed.size, listed.modified});
    }
    for (KeptFile &file : files) {
        std::sort(file.copies.begin(), file.copies.end(),
                  [](const KeptCopy &a, const KeptCopy &b) { return a.number > b.number; });
        // Named as the newest copy names it, where letter case may have changed since.
        QString plain = file.copies.first().name;
        qint32 number = 0;
        if (ignoresCase && (file.copies.first().number == 1 || parseRevisionName(plain, plain, number)))
            file.relativePath = prefix + plain;
    }
    std::sort(files.begin(), files.end(), [](const KeptFile &a, const KeptFile &b) {
        const int order = a.relativePath.compare(b.relativePath, Qt::CaseInsensitive);
        // Paths equal but for case are ordered case-sensitively, so the order does not depend on
        // the listing order.
        return order != 0 ? order < 0 : a.relativePath < b.relativePath;
    });
    return files;
}

std::optional<KeptCopy> copyAsOf(const KeptFile &file, std::optional<qint64> moment)
{
    for (const KeptCopy &copy : file.copies) {
        // A time within the moment's second but after it counts as later.
        const bool later = moment && (copy.modified.seconds > *moment ||
                                      (copy.modified.seconds == *moment && copy.modified.nanoseconds > 0));
        if (!later)
            return copy;
    }
    return std::nullopt;
}
