/*
 * Groups the listed names by case folding. For each name in a group of two or more, it gives the
 * group's other names, and a name repeated in the list counts only once. caseCollisionReason turns
 * such a list into the sentence given for a file left uncopied.
 */
#include "casecollisions.h"

QHash<QString, QStringList> caseTwins(const QList<ListedFile> &files)
{
    QHash<QString, QStringList> byFoldedName;
    for (const ListedFile &file : files) {
        QStringList &group = byFoldedName[file.name.toCaseFolded()];
        // A file listed twice (two inclusion patterns) is one file, not its own twin.
        if (!group.contains(file.name))
            group.append(file.name);
    }
    QHash<QString, QStringList> twins;
    for (const QStringList &group : std::as_const(byFoldedName)) {
        // A name with no twin gets no entry in the result.
        if (group.size() < 2)
            continue;
        for (const QString &name : group) {
            // For "Report.txt", "report.txt" and "REPORT.TXT", the name "Report.txt" maps to
            // ["report.txt", "REPORT.TXT"].
            QStringList others = group;
            others.removeOne(name);
            twins.insert(name, others);
        }
    }
    return twins;
}

QString caseCollisionReason(const QStringList &twins)
{
    return QStringLiteral("The destination's file system does not tell letter case apart, so this file "
                          "and ") +
           twins.join(QStringLiteral(", ")) +
           QStringLiteral(" would be one file there; neither is copied, so that no copy replaces the other");
}
