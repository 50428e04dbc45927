/*
 * Builds and parses numbered revision names (a "_n" before the last dot) and hands out names for
 * new copies. RevisionNamer keeps the names taken and the set's own names, both as comparison
 * keys, and records each name it chooses as taken. With afterHighest it indexes the highest number
 * per folded plain name on first use, then numbers after it; otherwise it takes the first free
 * name.
 */
#include "revisionnames.h"

#include <algorithm>
#include <limits>

namespace {

bool isDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // Empty text is no number, so "a_.txt" is no revision name.
    return !text.isEmpty();
}

} // namespace

QString revisionFileName(const QString &sName, qint32 n)
{
    const QString suffix = QLatin1Char('_') + QString::number(n);
    const qsizetype dot = sName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return sName + suffix;
    // A leading dot has an empty stem: ".cfg", 3 gives "_3.cfg".
    return sName.left(dot) + suffix + sName.mid(dot);
}

bool parseRevisionName(const QString &name, QString &plainName, qint32 &number)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype stemEnd = dot < 0 ? name.size() : dot;
    // An empty name, or one starting with ".", has no stem to hold a number.
    if (stemEnd == 0)
        return false;
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'), stemEnd - 1);
    // The search starts at the stem's last character, and at least one character must follow the
    // underscore.
    if (underscore < 0 || stemEnd <= underscore + 1)
        return false;
    const QStringView digits = QStringView(name).mid(underscore + 1, stemEnd - underscore - 1);
    if (!isDigits(digits))
        return false;
    bool ok = false;
    number = digits.toInt(&ok);
    // toInt fails on overflow; numbers start at 2, so "_0" and "_1" are no revisions.
    if (!ok || number < 2)
        return false;
    plainName = name.left(underscore) + name.mid(stemEnd);
    // Only the exact form the copies are given: no leading zeros, no other shape.
    return revisionFileName(plainName, number) == name;
}

RevisionNamer::RevisionNamer(const QSet<QString> &taken, bool ignoresCase, bool afterHighest,
                             const QSet<QString> &ownNames)
    : m_ignoresCase(ignoresCase), m_afterHighest(afterHighest)
{
    m_taken.reserve(taken.size());
    for (const QString &name : taken)
        m_taken.insert(key(name));
    m_own.reserve(ownNames.size());
    for (const QString &name : ownNames)
        m_own.insert(key(name));
}

QString RevisionNamer::key(const QString &name) const
{
    // Every m_taken and m_own entry goes through this, so lookups must too.
    return m_ignoresCase ? name.toCaseFolded() : name;
}

// The highest numbers are worked out when the first name is asked for: a set whose files
// are all unchanged asks for none.
void RevisionNamer::indexTaken()
{
    if (m_indexed)
        return;
    m_indexed = true;
    for (const QString &name : std::as_const(m_taken))
        countNumber(name);
}

void RevisionNamer::take(const QString &name)
{
    m_taken.insert(key(name));
    if (m_indexed)
        countNumber(name);
}

void RevisionNamer::countNumber(const QString &name)
{
    // m_highest is keyed by the folded name even where case counts, so the afterHighest numbering
    // ignores case.
    const QString folded = name.toCaseFolded();
    QString plainName;
    qint32 number = 0;
    // A file of the set under its own name is no revision of another.
    if (isOwnName(name) || !parseRevisionName(folded, plainName, number)) {
        plainName = folded;
        number = 1;
    }
    // A new plain name enters at 0, so max picks the number.
    qint32 &highest = m_highest[plainName];
    highest = std::max(highest, number);
    // The name is also a plain name of its own (a_2.txt may be a file of the set).
    if (number > 1) {
        qint32 &asPlain = m_highest[folded];
        asPlain = std::max(asPlain, 1);
    }
}

QString RevisionNamer::nextName(const QString &name)
{
    if (!m_afterHighest)
        return firstFreeName(name);
    indexTaken();
    const qint32 highest = m_highest.value(name.toCaseFolded(), 0);
    // No taken name has this plain name, so the name itself is free.
    if (highest == 0)
        return name;
    // With highest 3, report_4.doc is tried first, skipping the set's own names. At qint32's
    // maximum the loop never runs.
    for (qint32 k = highest; k < std::numeric_limits<qint32>::max();) {
        const QString candidate = revisionFileName(name, ++k);
        if (!isOwnName(candidate))
            return candidate;
    }
    return firstFreeName(name);
}

QString RevisionNamer::firstFreeName(const QString &name) const
{
    QString candidate = name;
    // The own-name test holds from the second candidate on, because the plain name may be the
    // file's own. With a.txt and a_2.txt taken, the result is a_3.txt.
    for (qint32 k = 2; m_taken.contains(key(candidate)) || (k > 2 && isOwnName(candidate)); ++k)
        candidate = revisionFileName(name, k);
    return candidate;
}

QString RevisionNamer::nameFor(const QString &name)
{
    // Keyed by the exact name asked, not by its key.
    const auto chosen = m_chosen.constFind(name);
    if (chosen != m_chosen.cend())
        return *chosen;
    const QString candidate = nextName(name);
    take(candidate);
    m_chosen.insert(name, candidate);
    return candidate;
}

QString RevisionNamer::nameAfterTaken(const QString &name)
{
    // Without an earlier nameFor, the plain name itself is marked taken.
    take(m_chosen.value(name, name));
    const QString candidate = nextName(name);
    take(candidate);
    // Replaces the earlier answer, so a later nameFor returns this one.
    m_chosen.insert(name, candidate);
    return candidate;
}
