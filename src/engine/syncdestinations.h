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

// Picks the name of each new copy in a folder that keeps revisions: the plain name while it
// is free, else the first free revision name from 2 up. Names handed out count as taken, so
// two different files never share a copy; the same name asked twice gets the same answer,
// as every name of a set is chosen before its first copy. The listing only proposes: the
// copy claims its name on the file system, and where that name turns out to be taken after
// all, the next one comes from nameAfterTaken.
// Where old revisions are removed by rules, the gaps they leave are never filled: each new
// copy takes the number after the highest one there (letter case ignored, so a number is
// never given twice on a file system that ignores it), and the highest is always the newest.
// The names of the set's own files in the folder (ownNames) are never a revision of
// another file: a new revision of a.txt never takes the name of a file a_2.txt of the set,
// and that file's copy does not count as one of a.txt's numbers.
class RevisionNamer
{
public:
    // ignoresCase: the destination's file system takes names that differ only in letter
    // case as one, so such a name counts as taken too.
    explicit RevisionNamer(const QSet<QString> &taken = {}, bool ignoresCase = false,
                           bool afterHighest = false, const QSet<QString> &ownNames = {});
    QString nameFor(const QString &name);
    // The name last handed out for name is taken: the next free revision name instead.
    QString nameAfterTaken(const QString &name);

private:
    QString firstFreeName(const QString &name) const;
    QString key(const QString &name) const;
    bool isOwnName(const QString &name) const { return m_own.contains(key(name)); }
    QString nextName(const QString &name);
    void take(const QString &name);
    void indexTaken();
    void countNumber(const QString &name);

    bool m_ignoresCase = false;
    QSet<QString> m_taken; // by key
    QSet<QString> m_own;   // by key
    QHash<QString, QString> m_chosen;
    bool m_afterHighest = false;
    bool m_indexed = false;
    QHash<QString, qint32> m_highest; // with afterHighest: folded plain name -> highest number taken
};
