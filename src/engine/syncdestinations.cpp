#include "syncdestinations.h"

#include "filenames.h"
#include "folderlisting.h"

#include <utility>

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

RevisionNamer::RevisionNamer(QSet<QString> taken) : m_taken(std::move(taken))
{}

QString RevisionNamer::firstFreeName(const QString &name) const
{
    QString candidate = name;
    for (qint32 k = 2; m_taken.contains(candidate); ++k)
        candidate = revisionFileName(name, k);
    return candidate;
}

QString RevisionNamer::nameFor(const QString &name)
{
    const auto chosen = m_chosen.constFind(name);
    if (chosen != m_chosen.cend())
        return *chosen;
    const QString candidate = firstFreeName(name);
    m_taken.insert(candidate);
    m_chosen.insert(name, candidate);
    return candidate;
}

QString RevisionNamer::nameAfterTaken(const QString &name)
{
    m_taken.insert(m_chosen.value(name, name));
    const QString candidate = firstFreeName(name);
    m_taken.insert(candidate);
    m_chosen.insert(name, candidate);
    return candidate;
}
