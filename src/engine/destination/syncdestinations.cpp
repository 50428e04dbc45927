/*
 * Holds one listing of a destination folder in three flat vectors: every name's text end to end,
 * one fixed-size record per file that points into that text, and an open-addressed slot table of
 * entry indexes plus one. readDestinationFolder sizes the table from the expected files, feeds
 * each listed entry through add, and empties the table when the listing fails. A lookup hashes the
 * name, probes the slots one after another and compares texts. The table doubles before it would
 * be more than half full.
 */
#include "syncdestinations.h"

#include "filenames.h"
#include "folderlisting.h"
#include "unchangedfiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>

DestinationFolder readDestinationFolder(const QString &folder, ExpectedFiles expected, SetFolders *within)
{
    DestinationFolder result;
    result.reserve(expected.files, expected.nameCharacters);
    bool whole = true;
    // whole turns false for good once any add is refused; the listing still runs to its end.
    result.error = visitFolderFiles(
        folder, [&result, &whole](const FolderEntry &file) { whole = result.add(file) && whole; },
        &result.holdsTemporaries, within);
    // A listing that succeeded but did not fit is reported as EOVERFLOW, so a partial table is
    // never taken for the whole folder.
    if (!whole && !result.error.isError())
        result.error = errorFromErrno(EOVERFLOW, folder);
    if (result.error.isError()) {
        // clear() resets error as well, so the error is kept aside and put back: the result then
        // holds nothing and says why.
        const RunError error = result.error;
        result.clear();
        result.error = error;
    }
    return result;
}

ExpectedFiles expectedFilesLike(const QList<ListedFile> &files)
{
    ExpectedFiles expected{files.size(), 0};
    for (const ListedFile &file : files)
        expected.nameCharacters += file.name.size();
    return expected;
}

void DestinationFolder::reserve(qsizetype files, qsizetype nameCharacters)
{
    if (files <= 0)
        return;
    m_entries.reserve(std::size_t(files));
    m_names.reserve(std::size_t(nameCharacters));
    // The slot count is a power of two of at least 16 and at least twice the files: for 100 files,
    // 16 doubles up to 256. A table that is already as large is left as it is.
    std::size_t slotCount = 16;
    while (slotCount < std::size_t(files) * 2)
        slotCount *= 2;
    if (slotCount > m_slots.size())
        spreadOver(slotCount);
}

QStringView DestinationFolder::nameOf(const Entry &entry) const
{
    return QStringView(m_names.data() + entry.offset, entry.length);
}

ListedFile DestinationFolder::fileOf(const Entry &entry, const QString &name)
{
    ListedFile file;
    file.name = name;
    file.hidden = entry.hidden;
    file.size = entry.size;
    file.modified = {entry.seconds, entry.nanoseconds};
    file.link = entry.link;
    return file;
}

std::size_t DestinationFolder::slotOf(QStringView name) const
{
    // Slot counts are powers of two, so the mask wraps the probe around the table. The probe stops
    // at the name's slot or at the first free one, and the table is never more than half full, so
    // it always stops.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = qHash(name) & mask;; slot = (slot + 1) & mask) {
        const quint32 taken = m_slots[slot];
        if (taken == 0 || nameOf(m_entries[taken - 1]) == name)
            return slot;
    }
}

qsizetype DestinationFolder::indexOf(QStringView name) const
{
    if (m_slots.empty())
        return -1;
    // A free slot holds 0, which gives -1: the name is not held.
    const quint32 taken = m_slots[slotOf(name)];
    return qsizetype(taken) - 1;
}

// Keeps at most half the slots taken, so that a search ends soon.
void DestinationFolder::grow()
{
    spreadOver(std::max<std::size_t>(16, m_slots.size() * 2));
}

void DestinationFolder::spreadOver(std::size_t slotCount)
{
    m_slots.assign(slotCount, 0);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_slots[slotOf(nameOf(m_entries[i]))] = quint32(i + 1);
}

bool DestinationFolder::add(const ListedFile &file)
{
    return insert(file.name, file.size, file.modified, file.hidden, file.link);
}

bool DestinationFolder::add(const FolderEntry &file)
{
    if (!file.ascii || file.rawName.size() > NAME_MAX)
        return insert(file.name(), file.size, file.modified, file.hidden(), file.link);
    // A plain ASCII name goes into the table without a text of its own on the way.
    char16_t text[NAME_MAX];
    const std::size_t length = file.rawName.size();
    for (std::size_t i = 0; i < length; ++i)
        text[i] = char16_t(static_cast<unsigned char>(file.rawName[i]));
    return insert(QStringView(text, qsizetype(length)), file.size, file.modified, file.hidden(), file.link);
}

bool DestinationFolder::insert(QStringView name, qint64 size, FileTime modified, bool hidden, bool link)
{
    // Far beyond any real folder; refused rather than mixed up.
    if (m_names.size() + std::size_t(name.size()) > std::numeric_limits<quint32>::max() ||
        m_entries.size() >= std::numeric_limits<quint32>::max() / 2)
        return false;
    // The table grows before fewer than two slots per entry would remain: with 16 slots and 8
    // entries, the ninth entry doubles it to 32.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow();
    const std::size_t slot = slotOf(name);
    const Entry entry{
        size, modified.seconds, quint32(m_names.size()), modified.nanoseconds, quint16(name.size()), hidden,
        link};
    m_names.insert(m_names.end(), name.utf16(), name.utf16() + name.size());
    // A name already held keeps its slot and entry index, but its record is replaced, so the last
    // file listed under a name wins.
    if (m_slots[slot] != 0) {
        m_entries[m_slots[slot] - 1] = entry;
        return true;
    }
    m_entries.push_back(entry);
    m_slots[slot] = quint32(m_entries.size());
    return true;
}

std::optional<ListedFile> DestinationFolder::find(const QString &name) const
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return std::nullopt;
    // The name found is the name asked for: it need not be made again.
    return fileOf(m_entries[std::size_t(index)], name);
}

qint64 DestinationFolder::normalSize(const QString &name) const
{
    const qsizetype index = indexOf(name);
    return index < 0 || m_entries[std::size_t(index)].hidden ? 0 : m_entries[std::size_t(index)].size;
}

QList<ListedFile> DestinationFolder::files() const
{
    QList<ListedFile> result;
    result.reserve(count());
    // Names become QStrings only here and in names(); lookups compare views into m_names.
    for (const Entry &entry : m_entries)
        result.append(fileOf(entry, nameOf(entry).toString()));
    return result;
}

QSet<QString> DestinationFolder::names() const
{
    QSet<QString> result;
    result.reserve(count());
    for (const Entry &entry : m_entries)
        result.insert(nameOf(entry).toString());
    return result;
}
