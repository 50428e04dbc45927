#pragma once

#include "filenames.h"
#include "reliabilitysupport.h"
#include "revisionnames.h"
#include "treegenerations.h"

#include <QDirIterator>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <utility>

// What the copies of a TreeGenerations source may hold after a run that was cut short,
// and after a whole run: the checks of the tests that stop a tree copy at a random moment.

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

// Which file of the source a destination file is a copy of, and which revision of it:
// "t0/n03_12.txt" -> {"t0/n03.txt", 12}, a name without a number is revision 1. A name
// that is itself a file of the source (a_2.txt beside a.txt) is that file's own revision
// 1, never a revision of another; a_2_2.txt is revision 2 of a_2.txt.
inline std::pair<QString, int> revisionOf(const TreeGenerations &source, const QString &relative)
{
    static const QRegularExpression numbered(QStringLiteral("^(.*)_(\\d+)(\\.[^./]*)$"));
    if (!source.newest(relative).isEmpty())
        return {relative, 1};
    const QRegularExpressionMatch match = numbered.match(relative);
    if (!match.hasMatch())
        return {relative, 1};
    return {match.captured(1) + match.captured(3), match.captured(2).toInt()};
}

// The relative path of revision number of file.
inline QString revisionPath(const QString &file, int number)
{
    if (number == 1)
        return file;
    const qsizetype cut = file.lastIndexOf(QLatin1Char('/')) + 1;
    return file.left(cut) + revisionFileName(file.mid(cut), number);
}

// The numbers the revisions of file take from highest down to 1: a number whose name is a
// file of the source of its own is passed over (a.txt, a_4.txt, a_5.txt beside a_2.txt
// and a_3.txt).
inline QList<int> revisionNumbersDown(const TreeGenerations &source, const QString &file, int highest)
{
    QList<int> numbers;
    for (int k = highest; k >= 1; --k) {
        if (k == 1 || source.newest(revisionPath(file, k)).isEmpty())
            numbers.append(k);
    }
    return numbers;
}

// The revision numbers present of each file of a destination tree, the highest first.
inline QHash<QString, QList<int>> revisionsIn(const TreeGenerations &source, const DestinationTree &tree,
                                              bool revisions)
{
    QHash<QString, QList<int>> numbers;
    for (auto it = tree.files.cbegin(); it != tree.files.cend(); ++it) {
        const auto [file, number] = revisions ? revisionOf(source, it.key()) : std::pair{it.key(), 1};
        numbers[file].append(number);
    }
    for (QList<int> &list : numbers)
        std::sort(list.begin(), list.end(), std::greater<int>());
    return numbers;
}

// What is wrong with a destination tree after a run that was stopped at some moment,
// given the tree as the last whole run left it (earlier): empty when nothing was lost,
// every file holds the whole old or the whole new bytes of its source, and, with
// revisions, every earlier revision is untouched and each new one is whole. With a
// keepAtMost rule an earlier revision may be gone, where that many newer revisions of its
// file are there; a file whose name only looks like a revision of another is never one.
inline QString interruptedTreeFault(const TreeGenerations &source, const DestinationTree &earlier,
                                    const DestinationTree &now, bool revisions, int keepAtMost = 0)
{
    const QHash<QString, QList<int>> present = revisionsIn(source, now, revisions);
    for (auto it = earlier.files.cbegin(); it != earlier.files.cend(); ++it) {
        if (now.files.contains(it.key()))
            continue;
        if (!revisions || keepAtMost == 0)
            return it.key() + QStringLiteral(" was lost");
        const auto [file, number] = revisionOf(source, it.key());
        const QList<int> kept = present.value(file);
        const auto newer = std::count_if(kept.cbegin(), kept.cend(), [number](int k) { return k > number; });
        if (newer < keepAtMost)
            return QStringLiteral(
                       "%1 was removed, though the rules keep it: %2 newer revision(s) of %3 are there")
                .arg(it.key())
                .arg(newer)
                .arg(file);
    }
    for (auto it = now.files.cbegin(); it != now.files.cend(); ++it) {
        const QString &relative = it.key();
        const bool wasThere = earlier.files.contains(relative);
        if (revisions && wasThere) {
            if (it.value() != earlier.files.value(relative))
                return QStringLiteral("the earlier revision %1 was changed").arg(relative);
            continue;
        }
        const QString file = revisions ? revisionOf(source, relative).first : relative;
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
// earlier revisions of each file numbered without a gap (but for the numbers whose names
// are files of their own), the newest the highest, and no more than keepAtMost where that
// rule is on; and no temporary file is left anywhere.
inline QString completeTreeFault(const TreeGenerations &source, const DestinationTree &now, bool revisions,
                                 int keepAtMost = 0)
{
    if (!now.temporaries.isEmpty())
        return QStringLiteral("temporary files left: ") + now.temporaries.join(QStringLiteral(", "));
    for (auto it = now.files.cbegin(); it != now.files.cend(); ++it) {
        const QString file = revisions ? revisionOf(source, it.key()).first : it.key();
        if (source.newest(file).isEmpty())
            return it.key() + QStringLiteral(" is no copy of a source file");
    }
    const QHash<QString, QList<int>> present = revisionsIn(source, now, revisions);
    const auto numbersText = [](const QList<int> &numbers) {
        QStringList texts;
        for (const int number : numbers)
            texts.append(QString::number(number));
        return texts.join(QLatin1Char(','));
    };
    for (const QString &file : source.files()) {
        const QList<int> numbers = present.value(file);
        if (numbers.isEmpty())
            return file + QStringLiteral(" has no copy in the destination");
        QList<int> expected = revisionNumbersDown(source, file, numbers.first());
        if (keepAtMost > 0 && expected.size() > keepAtMost)
            expected.resize(keepAtMost);
        if (numbers != expected)
            return QStringLiteral("the revisions of %1 are numbered %2 where %3 were to be there")
                .arg(file, numbersText(numbers), numbersText(expected));
        const QString newestName = revisionPath(file, numbers.first());
        if (now.files.value(newestName) != source.newest(file))
            return newestName + QStringLiteral(" does not hold the newest bytes");
    }
    return QString();
}

// The source's entries that are no files, or links to folders, found in the destination:
// empty when none is there.
inline QString leftOutFault(const TreeGenerations &source, const QString &destination)
{
    for (const QString &relative : source.leftOut()) {
        struct stat st {
        };
        if (::lstat(QFile::encodeName(destination + relative).constData(), &st) == 0)
            return relative + QStringLiteral(" is in the destination, though it is no file of the source");
    }
    return QString();
}
