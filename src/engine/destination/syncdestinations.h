#pragma once

#include "folderlisting.h"
#include "runerror.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// What a destination folder already holds, from one listing, by exact name (the file
// system tells letter case apart). Compact: a folder can hold far more files than a run
// copies, and a big one is held while its source folder is listed too.
class DestinationFolder
{
public:
    RunError error; // why the folder could not be listed (to its end)
    // The listing met a copier's temporary file (not listed), which a killed copy may
    // have left.
    bool holdsTemporaries = false;

    // Keeps file (the last one under its name); false when the table can take no more.
    bool add(const ListedFile &file);
    bool add(const FolderEntry &file);
    bool holds(const QString &name) const { return indexOf(name) >= 0; }
    // The file listed under exactly this name.
    std::optional<ListedFile> find(const QString &name) const;
    // The size of a file that is not hidden; 0 for a hidden file or a name not held.
    qint64 normalSize(const QString &name) const;
    qsizetype count() const { return qsizetype(m_entries.size()); }
    // Every file as listed, hidden ones too.
    QList<ListedFile> files() const;
    QSet<QString> names() const;
    void clear() { *this = DestinationFolder{}; }
    // Makes room for about this many files whose names have this many characters in all,
    // so that a folder like its source is held without the slack of growing.
    void reserve(qsizetype files, qsizetype nameCharacters);

private:
    struct Entry {
        qint64 size;
        qint64 seconds;
        quint32 offset; // of the name in m_names
        qint32 nanoseconds;
        quint16 length;
        bool hidden;
        bool link;
    };
    QStringView nameOf(const Entry &entry) const;
    static ListedFile fileOf(const Entry &entry, const QString &name);
    qsizetype indexOf(QStringView name) const;
    std::size_t slotOf(QStringView name) const;
    bool insert(QStringView name, qint64 size, FileTime modified, bool hidden, bool link);
    void grow();
    void spreadOver(std::size_t slotCount);

    std::vector<char16_t> m_names; // every name's text, one after the other
    std::vector<Entry> m_entries;
    std::vector<quint32> m_slots; // open addressing: 0 free, else an entry's index + 1
};

// What a folder is likely to hold (like its source folder), or nothing known.
struct ExpectedFiles {
    qsizetype files = 0;
    qsizetype nameCharacters = 0;
};
ExpectedFiles expectedFilesLike(const QList<ListedFile> &files);

// A folder that cannot be listed (not there yet, unplugged, no read permission) holds
// nothing as far as the listing tells, and says why.
DestinationFolder readDestinationFolder(const QString &folder, ExpectedFiles expected = {},
                                        SetFolders *within = nullptr);
