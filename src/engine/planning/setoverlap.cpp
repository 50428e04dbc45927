/*
 * Judges whether a folder set's source and destination overlap by comparing folders by device and
 * inode, so a link and any other spelling of one folder match. A destination that does not exist
 * yet is placed by the nearest existing folder above it, and that folder's chain of identities up
 * to the root is searched for the other folder.
 */
#include "setoverlap.h"

#include "nativepaths.h"

#include <QFileInfo>

#include <optional>
#include <sys/stat.h>

namespace {

struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderIdentity &) const = default;
};

// None when stat fails or the path is not a folder; stat follows links, so a link to a folder
// carries that folder's identity.
std::optional<FolderIdentity> identityOf(const QString &path)
{
    struct stat st;
    if (::stat(nativePath(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderIdentity{st.st_dev, st.st_ino};
}

// Trailing slashes are dropped first, and a path with no slash past its first character yields the
// root: "/a/b/" gives "/a", "/a" gives "/".
QString parentOf(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : trimmed.left(slash);
}

// The folders from path up to the root that exist, nearest first, each as the file
// system knows it (by device and inode), links resolved.
QList<FolderIdentity> chainOf(const QString &path)
{
    // With only "/d" present, "/d/new/sub" starts the chain at "/d".
    QString existing = path;
    while (!identityOf(existing) && existing != QStringLiteral("/"))
        existing = parentOf(existing);
    // Canonical parents are the real ones: walking up a link's own path would reach the folder
    // holding the link, not the one holding its target.
    QString canonical = QFileInfo(existing).canonicalFilePath();
    QList<FolderIdentity> chain;
    if (canonical.isEmpty())
        return chain;
    for (;;) {
        if (const std::optional<FolderIdentity> identity = identityOf(canonical))
            chain.append(*identity);
        if (canonical == QStringLiteral("/"))
            return chain;
        canonical = parentOf(canonical);
    }
}

// Whether path exists as a folder and is inner, or holds it at any depth.
bool holds(const QString &outer, const QString &inner)
{
    const std::optional<FolderIdentity> outerIdentity = identityOf(outer);
    return outerIdentity && chainOf(inner).contains(*outerIdentity);
}

bool sameFolder(const QString &a, const QString &b)
{
    const std::optional<FolderIdentity> identity = identityOf(a);
    return identity && identity == identityOf(b);
}

} // namespace

QString folderOverlapReason(const QString &sourceFolder, const QString &destinationFolder,
                            bool includeSubfolders)
{
    // Relative paths get no verdict.
    if (!sourceFolder.startsWith(QLatin1Char('/')) || !destinationFolder.startsWith(QLatin1Char('/')))
        return QString();
    if (sameFolder(sourceFolder, destinationFolder))
        return QStringLiteral("The source and destination folders are the same folder, so every run would "
                              "copy the copies of the last one. Please choose another destination.");
    if (!includeSubfolders)
        return QString();
    // The same folder has already returned, so here the destination, or its nearest existing
    // folder, lies below the source.
    if (holds(sourceFolder, destinationFolder))
        return QStringLiteral("The destination folder lies inside the source folder, so every run would "
                              "copy the copies of the last one. Please choose another destination.");
    // The destination must exist for this: holds is false for a missing outer folder.
    if (holds(destinationFolder, sourceFolder))
        return QStringLiteral("The source folder lies inside the destination folder, so the copies would mix "
                              "with the files they are made from. Please choose another destination.");
    return QString();
}
