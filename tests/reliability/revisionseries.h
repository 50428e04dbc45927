#pragma once

#include "filenames.h"
#include "revisionnames.h"
#include "syncset.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

// A folder set over files f000.txt, f001.txt ... whose destination already holds revisions
// 1 to Revisions of each (optionally named in upper case, which a file system that ignores
// letter case takes for the same names), a decoy beside them, and rules that keep the
// newest KeepAtMost. A run adds revision Revisions + 1 of every file and removes the
// older ones: the fixture of the tests that interrupt such removals and then check that
// no revision the rules keep, and never the newest, was lost.
class RevisionSeries
{
public:
    static constexpr int Revisions = 20;
    static constexpr int KeepAtMost = 3;

    RevisionSeries(const QString &sourceFolder, const QString &destinationFolder, int files,
                   bool upperCaseRevisions = false)
        : m_source(sourceFolder), m_destination(destinationFolder), m_files(files),
          m_upper(upperCaseRevisions)
    {}

    // Writes the sources and the old revisions; false when a write failed.
    bool write() const
    {
        if (!QDir().mkpath(m_source) || !QDir().mkpath(m_destination))
            return false;
        bool written = writeFile(m_destination + decoyName(), "not a revision of a file of the set");
        for (int i = 0; i < m_files; ++i) {
            written = written && writeFile(m_source + plainName(i), newestContent(i));
            for (int k = 1; k <= Revisions; ++k)
                written = written && writeFile(m_destination + writtenName(i, k), content(i, k));
        }
        return written;
    }

    SyncSet set() const
    {
        SyncSet set;
        set.id = 1;
        set.source = m_source;
        set.destination = m_destination;
        set.saveRevisions = true;
        set.keepRevisionsAtMost = KeepAtMost;
        return set;
    }

    // Whether the removals have begun: they go folder by folder, file by file in name
    // order, oldest revision first, so the first to go is revision 1 of the first file.
    bool removalsBegun() const { return !QFile::exists(m_destination + writtenName(0, 1)); }

    // What is wrong with the destination after an interrupted run: empty when every
    // revision holds its own bytes, the newest KeepAtMost of each file are all there
    // whenever any older one is gone, and the decoy is untouched. With newestMade, the
    // run had made its copies durable: the new revision of every file must be there.
    QString check(bool newestMade) const
    {
        if (read(m_destination + decoyName()) != "not a revision of a file of the set")
            return QStringLiteral("the decoy was touched");
        for (int i = 0; i < m_files; ++i) {
            QSet<int> present;
            for (int k = 1; k <= Revisions + 1; ++k) {
                const QString path = m_destination + (k > Revisions ? newName(i) : writtenName(i, k));
                if (!QFile::exists(path))
                    continue;
                present.insert(k);
                const QByteArray expected = k > Revisions ? newestContent(i) : content(i, k);
                if (read(path) != expected)
                    return path + QStringLiteral(" does not hold its own bytes");
            }
            const int newest = Revisions + 1;
            if (newestMade && !present.contains(newest))
                return QStringLiteral("the newest revision of %1 is gone").arg(plainName(i));
            const bool trimmed = present.size() < (present.contains(newest) ? newest : Revisions);
            for (int k = newest - KeepAtMost + 1; trimmed && k <= newest; ++k) {
                if (!present.contains(k))
                    return QStringLiteral("revision %1 of %2 is gone, though the rules keep it")
                        .arg(k)
                        .arg(plainName(i));
            }
        }
        return QString();
    }

    // After a run left to its end, whose new revisions were numbered newest: exactly the
    // revisions the rules keep, and no temporary file.
    bool trimmed(int newest = Revisions + 1) const
    {
        QStringList expected{decoyName()};
        for (int i = 0; i < m_files; ++i) {
            for (int k = newest - KeepAtMost + 1; k <= newest; ++k)
                expected.append(k > Revisions ? revisionFileName(plainName(i), k) : writtenName(i, k));
        }
        QStringList entries = QDir(m_destination).entryList(QDir::Files | QDir::Hidden);
        entries.sort(Qt::CaseInsensitive);
        expected.sort(Qt::CaseInsensitive);
        return entries == expected;
    }

private:
    static QString plainName(int i) { return QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')); }
    static QString decoyName() { return QStringLiteral("f000_x.txt"); }
    QString writtenName(int i, int k) const
    {
        const QString name = k == 1 ? plainName(i) : revisionFileName(plainName(i), k);
        return m_upper ? name.toUpper() : name;
    }
    static QString newName(int i) { return revisionFileName(plainName(i), Revisions + 1); }
    static QByteArray content(int i, int k)
    {
        return QStringLiteral("file %1 revision %2").arg(i).arg(k).toUtf8();
    }
    static QByteArray newestContent(int i) { return QStringLiteral("file %1 newest").arg(i).toUtf8(); }
    static bool writeFile(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_source;
    QString m_destination;
    int m_files;
    bool m_upper;
};
