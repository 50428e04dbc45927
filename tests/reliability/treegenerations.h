#pragma once

#include "rawfiles.h"
#include "reliabilitysupport.h"

#include <QDir>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstring>
#include <initializer_list>
#include <unistd.h>

// What a source tree holds beside its plain files and folders.
enum class TreeExtras {
    None,
    // Names that look like revisions of another file but are files of their own (a.txt
    // with a_2.txt and a_3.txt, at the top and, from generation 2, in a subfolder), a
    // link to a file of the tree (copied as that file), links to folders inside and
    // outside the tree (/etc), neither of them entered, and entries that are not copied:
    // a link to nothing, a link that leads back to itself, a named pipe and a socket.
    LinksAndLookAlikes,
};

// A source tree that changes from generation to generation: the fixture of the tests that
// stop a tree copy at a random moment (a power cut, a kill) and then check every file of
// the destination tree (treefaults.h).
//
// Generation 1 is folders t0/ .. t<n-1>/, each with subfolders s0/ .. s3/, small files in
// every folder and a few large ones at the top. Each later generation rewrites every
// third file with new bytes of another size, adds a file to each top folder and adds a
// folder with files of its own below the first top folder.
class TreeGenerations
{
public:
    static constexpr int SubfoldersEach = 4;

    // topFolders * (1 + SubfoldersEach) folders, filesEach small files in each, and
    // largeFiles files of 1 MiB at the top; the extras want at least three top folders.
    TreeGenerations(const QString &source, int topFolders, int filesEach, int largeFiles,
                    TreeExtras extras = TreeExtras::None)
        : m_source(source), m_topFolders(topFolders), m_filesEach(filesEach), m_largeFiles(largeFiles),
          m_extras(extras)
    {}

    QString source() const { return m_source; }
    int generation() const { return m_generation; }

    // Writes the next generation; the first writes the whole tree.
    void writeNext()
    {
        ++m_generation;
        m_previous = m_newest;
        if (m_generation == 1) {
            QDir().mkpath(m_source);
            for (int large = 0; large < m_largeFiles; ++large)
                write(QStringLiteral("large%1.bin").arg(large), qsizetype(1) << 20);
            for (int top = 0; top < m_topFolders; ++top) {
                const QString folder = QStringLiteral("t%1/").arg(top);
                writeSmallFiles(folder);
                for (int sub = 0; sub < SubfoldersEach; ++sub)
                    writeSmallFiles(folder + QStringLiteral("s%1/").arg(sub));
            }
            if (m_extras == TreeExtras::LinksAndLookAlikes)
                writeLinksAndLookAlikes();
            return;
        }
        QStringList existing = m_newest.keys();
        existing.sort();
        for (qsizetype i = m_generation % 3; i < existing.size(); i += 3)
            write(existing.at(i), sizeOf(existing.at(i)) + 100 + m_generation);
        for (int top = 0; top < m_topFolders; ++top)
            write(QStringLiteral("t%1/added%2.txt").arg(top).arg(m_generation), 900 + m_generation);
        writeSmallFiles(QStringLiteral("t0/new%1/").arg(m_generation));
        if (m_extras == TreeExtras::LinksAndLookAlikes && m_generation == 2)
            writeLookAlikes(QStringLiteral("t0/s1/"), {"a_2.txt", "a_3.txt"});
    }

    // The relative paths of the newest generation's files, links to files among them,
    // sorted.
    QStringList files() const
    {
        QStringList paths = m_newest.keys() + m_linkedFiles.keys();
        paths.sort();
        return paths;
    }
    // Of a link to a file, those of the file it leads to.
    QByteArray newest(const QString &relative) const { return m_newest.value(followed(relative)); }
    qsizetype sizeOf(const QString &relative) const { return m_sizes.value(followed(relative)); }
    // Whether hash is the whole newest or previous content of the file at relative.
    bool isOldOrNew(const QString &relative, const QByteArray &hash) const
    {
        const QString file = followed(relative);
        return hash == m_newest.value(file) || (m_previous.contains(file) && hash == m_previous[file]);
    }

    // The entries that no copy may have in the destination (relative paths, folders
    // without their "/"), and the lines a whole run names them with.
    QStringList leftOut() const
    {
        if (m_extras == TreeExtras::None)
            return {};
        return {QStringLiteral("etc"),     QStringLiteral("t1/linkedfolder"),
                QStringLiteral("pipe"),    QStringLiteral("t2/gone.txt"),
                QStringLiteral("t2/loop"), QStringLiteral("t2/socket")};
    }
    QStringList leftOutLines() const
    {
        if (m_extras == TreeExtras::None)
            return {};
        const QString notEntered = QStringLiteral("/ - a symbolic link to a folder is not entered");
        return {QStringLiteral("Not entered: ") + m_source + QStringLiteral("etc") + notEntered,
                QStringLiteral("Not entered: ") + m_source + QStringLiteral("t1/linkedfolder") + notEntered,
                QStringLiteral("Not copied: ") + m_source + QStringLiteral("pipe - a named pipe"),
                QStringLiteral("Not copied: ") + m_source + QStringLiteral("t2/gone.txt - a link to nothing"),
                QStringLiteral("Not copied: ") + m_source +
                    QStringLiteral("t2/loop - a link that leads back to itself"),
                QStringLiteral("Not copied: ") + m_source + QStringLiteral("t2/socket - a socket")};
    }

private:
    QString followed(const QString &relative) const { return m_linkedFiles.value(relative, relative); }

    // In the subfolder the look-alikes join a.txt a generation later, so that a.txt has
    // more revisions than they have: a look-alike taken for a revision of a.txt would then
    // be let go of by a rule that keeps it as a file of its own.
    void writeLinksAndLookAlikes()
    {
        writeLookAlikes(QString(), {"a.txt", "a_2.txt", "a_3.txt"});
        writeLookAlikes(QStringLiteral("t0/s1/"), {"a.txt"});
        link(QStringLiteral("../a_2.txt"), QStringLiteral("t1/linked.txt"));
        m_linkedFiles.insert(QStringLiteral("t1/linked.txt"), QStringLiteral("a_2.txt"));
        link(QStringLiteral("../t0"), QStringLiteral("t1/linkedfolder"));
        link(QStringLiteral("/etc"), QStringLiteral("etc"));
        link(QStringLiteral("nothing-here.txt"), QStringLiteral("t2/gone.txt"));
        link(QStringLiteral("loop"), QStringLiteral("t2/loop"));
        makeFifo(QFile::encodeName(m_source + QStringLiteral("pipe")));
        makeSocketNode(QFile::encodeName(m_source + QStringLiteral("t2/socket")));
    }
    void writeLookAlikes(const QString &folder, std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            write(folder + QLatin1String(name), 300 + 10 * qsizetype(std::strlen(name)));
    }
    void link(const QString &target, const QString &relative) const
    {
        if (::symlink(QFile::encodeName(target).constData(),
                      QFile::encodeName(m_source + relative).constData()) != 0)
            qFatal("cannot make the link %s", qPrintable(m_source + relative));
    }
    void writeSmallFiles(const QString &folder)
    {
        QDir().mkpath(m_source + folder);
        for (int i = 0; i < m_filesEach; ++i)
            write(folder + QStringLiteral("n%1.txt").arg(i, 2, 10, QLatin1Char('0')), 200 + 97 * i);
    }
    void write(const QString &relative, qsizetype size)
    {
        const QByteArray bytes = sampleBytes(size, quint32(qHash(relative)) + quint32(m_generation) * 7919u);
        writeRawFile(QFile::encodeName(m_source + relative), bytes);
        m_newest[relative] = bytesHash(bytes);
        m_sizes[relative] = size;
    }

    QString m_source;
    int m_topFolders;
    int m_filesEach;
    int m_largeFiles;
    TreeExtras m_extras;
    int m_generation = 0;
    QHash<QString, QByteArray> m_newest;
    QHash<QString, QByteArray> m_previous;
    QHash<QString, qsizetype> m_sizes;
    QHash<QString, QString> m_linkedFiles; // a link to a file, and that file
};
