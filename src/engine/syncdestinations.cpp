#include "syncdestinations.h"

#include "filenames.h"
#include "folderlisting.h"

DestinationFolder readDestinationFolder(const QString &folder)
{
    DestinationFolder result;
    QList<ListedFile> files;
    result.error = listFolderFilesUnsorted(folder, files);
    if (result.error.isError())
        return result;
    result.names.reserve(files.size());
    result.files.reserve(files.size());
    for (const ListedFile &file : files) {
        result.names.insert(file.name);
        result.files.insert(file.name, file);
        if (!file.hidden)
            result.normalSizes.insert(file.name, file.size);
    }
    return result;
}

RevisionNamer::RevisionNamer(const QSet<QString> &taken, bool ignoresCase) : m_ignoresCase(ignoresCase)
{
    m_taken.reserve(taken.size());
    for (const QString &name : taken)
        m_taken.insert(key(name));
}

QString RevisionNamer::key(const QString &name) const
{
    return m_ignoresCase ? name.toCaseFolded() : name;
}

QString RevisionNamer::firstFreeName(const QString &name) const
{
    QString candidate = name;
    for (qint32 k = 2; m_taken.contains(key(candidate)); ++k)
        candidate = revisionFileName(name, k);
    return candidate;
}

QString RevisionNamer::nameFor(const QString &name)
{
    const auto chosen = m_chosen.constFind(name);
    if (chosen != m_chosen.cend())
        return *chosen;
    const QString candidate = firstFreeName(name);
    m_taken.insert(key(candidate));
    m_chosen.insert(name, candidate);
    return candidate;
}

QString RevisionNamer::nameAfterTaken(const QString &name)
{
    m_taken.insert(key(m_chosen.value(name, name)));
    const QString candidate = firstFreeName(name);
    m_taken.insert(key(candidate));
    m_chosen.insert(name, candidate);
    return candidate;
}
