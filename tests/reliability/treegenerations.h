#pragma once

#include "filenames.h"
#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "revisionnames.h"
#include "syncset.h"

#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

// A source tree that changes from generation to generation, and what its copies may hold
// after a run that was cut short: the fixture of the tests that stop a tree copy at a
// random moment (a power cut, a kill) and then check every file of the destination tree.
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
    // largeFiles files of 1 MiB at the top.
    TreeGenerations(const QString &source, int topFolders, int filesEach, int largeFiles)
        : m_source(source), m_topFolders(topFolders), m_filesEach(filesEach), m_largeFiles(largeFiles)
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
            return;
        }
        const QStringList existing = files();
        for (qsizetype i = m_generation % 3; i < existing.size(); i += 3)
            write(existing.at(i), sizeOf(existing.at(i)) + 100 + m_generation);
        for (int top = 0; top < m_topFolders; ++top)
            write(QStringLiteral("t%1/added%2.txt").arg(top).arg(m_generation), 900 + m_generation);
        writeSmallFiles(QStringLiteral("t0/new%1/").arg(m_generation));
    }

    // The relative paths of the newest generation's files, sorted.
    QStringList files() const
    {
        QStringList paths = m_newest.keys();
        paths.sort();
        return paths;
    }
    QByteArray newest(const QString &relative) const { return m_newest.value(relative); }
    qsizetype sizeOf(const QString &relative) const { return m_sizes.value(relative); }
    // Whether hash is the whole newest or previous content of the file at relative.
    bool isOldOrNew(const QString &relative, const QByteArray &hash) const
    {
        return hash == m_newest.value(relative) ||
               (m_previous.contains(relative) && hash == m_previous[relative]);
    }

private:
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
    int m_generation = 0;
    QHash<QString, QByteArray> m_newest;
    QHash<QString, QByteArray> m_previous;
    QHash<QString, qsizetype> m_sizes;
};

// The files of a destination tree by their paths relative to it, with the hashes of their
// bytes; the copier's temporary files apart.
struct DestinationTree {
    QString folder;
    QHash<QString, QByteArray> files;
    QStringList temporaries;

    // What a file holds, for a message: its size, and whether it is all zero bytes.
    QString shapeOf(const QString &relative) const
    {
        const QByteArray bytes = readRawFile(QFile::encodeName(folder + relative));
        const bool zeros = !bytes.isEmpty() && bytes.count('\0') == bytes.size();
        return QStringLiteral("%1 bytes%2")
            .arg(bytes.size())
            .arg(zeros ? QStringLiteral(", all zero") : QString());
    }

    static DestinationTree read(const QString &folder)
    {
        DestinationTree tree;
        tree.folder = folder;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(folder.size());
            if (it.fileName().startsWith(QStringLiteral(".folvex-")))
                tree.temporaries.append(relative);
            else
                tree.files.insert(relative, fileHash(path));
        }
        tree.temporaries.sort();
        return tree;
    }
};

// "t0/n03_12.txt" -> {"t0/n03.txt", 12}; a name without a revision number is revision 1.
inline std::pair<QString, int> revisionOf(const QString &relative)
{
    static const QRegularExpression numbered(QStringLiteral("^(.*)_(\\d+)(\\.[^./]*)$"));
    const QRegularExpressionMatch match = numbered.match(relative);
    if (!match.hasMatch())
        return {relative, 1};
    return {match.captured(1) + match.captured(3), match.captured(2).toInt()};
}

// What is wrong with a destination tree after a run that was stopped at some moment,
// given the tree as the last whole run left it (earlier): empty when nothing was lost,
// every file holds the whole old or the whole new bytes of its source, and, with
// revisions, every earlier revision is untouched and each new one is whole.
inline QString interruptedTreeFault(const TreeGenerations &source, const DestinationTree &earlier,
                                    const DestinationTree &now, bool revisions)
{
    for (auto it = earlier.files.cbegin(); it != earlier.files.cend(); ++it) {
        if (!now.files.contains(it.key()))
            return it.key() + QStringLiteral(" was lost");
    }
    for (auto it = now.files.cbegin(); it != now.files.cend(); ++it) {
        const QString &relative = it.key();
        const bool wasThere = earlier.files.contains(relative);
        if (revisions && wasThere) {
            if (it.value() != earlier.files.value(relative))
                return QStringLiteral("the earlier revision %1 was changed").arg(relative);
            continue;
        }
        const QString file = revisions ? revisionOf(relative).first : relative;
        const bool whole =
            wasThere ? (it.value() == earlier.files.value(relative) || it.value() == source.newest(file))
                     : it.value() == source.newest(file);
        if (!whole)
            return QStringLiteral("%1 holds neither the old nor the new bytes of %2 (torn: %3 where %4 "
                                  "bytes were written, %5)")
                .arg(relative, file, now.shapeOf(relative), QString::number(source.sizeOf(file)),
                     source.isOldOrNew(file, it.value()) ? QStringLiteral("an older generation")
                                                         : QStringLiteral("unknown bytes"));
    }
    return QString();
}

// What is wrong with a destination tree after a whole run: empty when it holds every
// file of the source's newest generation and nothing else but, with revisions, the
// earlier revisions of each file numbered without a gap, the newest the highest; and no
// temporary file is left anywhere.
inline QString completeTreeFault(const TreeGenerations &source, const DestinationTree &now, bool revisions)
{
    if (!now.temporaries.isEmpty())
        return QStringLiteral("temporary files left: ") + now.temporaries.join(QStringLiteral(", "));
    QHash<QString, int> highest;
    QHash<QString, int> count;
    for (auto it = now.files.cbegin(); it != now.files.cend(); ++it) {
        const auto [file, number] = revisions ? revisionOf(it.key()) : std::pair{it.key(), 1};
        if (source.newest(file).isEmpty())
            return it.key() + QStringLiteral(" is no copy of a source file");
        highest[file] = qMax(highest.value(file), number);
        ++count[file];
    }
    for (const QString &file : source.files()) {
        if (!highest.contains(file))
            return file + QStringLiteral(" was not copied");
        if (count.value(file) != highest.value(file))
            return QStringLiteral("the revisions of %1 have a gap: %2 up to number %3")
                .arg(file)
                .arg(count.value(file))
                .arg(highest.value(file));
        const QString newestName =
            highest.value(file) == 1
                ? file
                : file.left(file.lastIndexOf(QLatin1Char('/')) + 1) +
                      revisionFileName(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1), highest.value(file));
        if (now.files.value(newestName) != source.newest(file))
            return newestName + QStringLiteral(" does not hold the newest bytes");
    }
    return QString();
}
