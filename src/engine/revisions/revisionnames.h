#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// Numbered revisions of a file: the names they are kept under, read back, and handed out.

// The name under which revision n of a file is kept: "_" and n go before the last "."
// (report.doc, 3 -> report_3.doc), or at the end when there is no "." (README -> README_2).
QString revisionFileName(const QString &sName, qint32 n);

// The plain name and number of a revision name (report_3.doc: report.doc, 3); false for a
// name that is no revision name.
bool parseRevisionName(const QString &name, QString &plainName, qint32 &number);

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
