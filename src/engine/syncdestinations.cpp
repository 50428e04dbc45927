/*
 * Reads a destination folder's listing into a table by name, and picks names for new copies in
 * folders that keep revisions. RevisionNamer keeps every taken name as a key (case folded when the
 * file system ignores case) and remembers the name it chose for each plain name. With
 * afterHighest, it works out the highest revision number of each plain name on the first request
 * and keeps that number current as more names are taken.
 */
#include "syncdestinations.h"

#include "filenames.h"
#include "folderlisting.h"
#include "unchangedfiles.h"

#include <algorithm>
#include <limits>

DestinationFolder readDestinationFolder(const QString &folder)
{
    DestinationFolder result;
    QList<ListedFile> files;
    result.error = listFolderFilesUnsorted(folder, files);
    // On a listing error the result holds no files, only the error.
    if (result.error.isError())
        return result;
    result.files.reserve(files.size());
    for (const ListedFile &file : std::as_const(files))
        result.files.insert(file.name, file);
    return result;
}

qint64 DestinationFolder::normalSize(const QString &name) const
{
    const auto file = files.constFind(name);
    // A hidden file counts as 0, the same as a name not held.
    return file == files.cend() || file->hidden ? 0 : file->size;
}

QSet<QString> DestinationFolder::names() const
{
    QSet<QString> result;
    result.reserve(files.size());
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        result.insert(file.key());
    return result;
}

RevisionNamer::RevisionNamer(const QSet<QString> &taken, bool ignoresCase, bool afterHighest)
    : m_ignoresCase(ignoresCase), m_afterHighest(afterHighest)
{
    m_taken.reserve(taken.size());
    for (const QString &name : taken)
        m_taken.insert(key(name));
}

QString RevisionNamer::key(const QString &name) const
{
    return m_ignoresCase ? name.toCaseFolded() : name;
}

// The highest numbers are worked out when the first name is asked for: a set whose files
// are all unchanged asks for none.
void RevisionNamer::indexTaken()
{
    if (m_indexed)
        return;
    m_indexed = true;
    for (const QString &name : std::as_const(m_taken))
        countNumber(name);
}

void RevisionNamer::take(const QString &name)
{
    m_taken.insert(key(name));
    if (m_indexed)
        countNumber(name);
}

void RevisionNamer::countNumber(const QString &name)
{
    // Numbers are always counted case folded, whatever m_ignoresCase says, so a_2.txt and A_3.txt
    // both count towards a.txt, with highest 3.
    const QString folded = name.toCaseFolded();
    QString plainName;
    qint32 number = 0;
    if (!parseRevisionName(folded, plainName, number)) {
        // A name that is no revision name counts as number 1 of itself, so the next copy under it
        // gets number 2.
        plainName = folded;
        number = 1;
    }
    qint32 &highest = m_highest[plainName];
    highest = std::max(highest, number);
    // The name is also a plain name of its own (a_2.txt may be a file of the set).
    if (number > 1) {
        qint32 &asPlain = m_highest[folded];
        asPlain = std::max(asPlain, 1);
    }
}

QString RevisionNamer::nextName(const QString &name)
{
    if (!m_afterHighest)
        return firstFreeName(name);
    indexTaken();
    const qint32 highest = m_highest.value(name.toCaseFolded(), 0);
    // No number is left above the maximum, so the first free name is used instead.
    if (highest == std::numeric_limits<qint32>::max())
        return firstFreeName(name);
    // Highest 0 means the name was never seen, so the plain name is free; highest 3 gives revision
    // 4.
    return highest == 0 ? name : revisionFileName(name, highest + 1);
}

QString RevisionNamer::firstFreeName(const QString &name) const
{
    QString candidate = name;
    // The scan starts at 2, since the plain name stands for 1.
    for (qint32 k = 2; m_taken.contains(key(candidate)); ++k)
        candidate = revisionFileName(name, k);
    return candidate;
}

QString RevisionNamer::nameFor(const QString &name)
{
    const auto chosen = m_chosen.constFind(name);
    if (chosen != m_chosen.cend())
        return *chosen;
    const QString candidate = nextName(name);
    take(candidate);
    m_chosen.insert(name, candidate);
    return candidate;
}

QString RevisionNamer::nameAfterTaken(const QString &name)
{
    // The name handed out before (or the plain name) is taken again, so that nextName moves past
    // it.
    take(m_chosen.value(name, name));
    const QString candidate = nextName(name);
    take(candidate);
    m_chosen.insert(name, candidate);
    return candidate;
}
