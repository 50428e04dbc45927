/*
 * Reads and writes the set file, one SyncSet per line, with fields joined by syncSetFieldSeparator
 * and filter lists joined by ";". Loading reads the whole file, drops a leading byte-order mark,
 * splits the text into lines and parses each line on its own, so unreadable lines are left out
 * while the others are kept; the first error is reported and, when allowed, the raw file is copied
 * aside. Saving builds each line with syncSetLine, ends it with CR LF and writes the UTF-8 text
 * through saveFileSafely.
 */
#include "syncset.h"

#include "errorreport.h"
#include "paths.h"
#include "safesave.h"
#include "settingsstore.h"
#include "splitstring.h"

#include <QFile>

namespace {

const QString lineBreak = QStringLiteral("\r\n");

// The file's lines: a line ends at CR LF, CR or LF.
QStringList fileLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A break at the very end adds no empty last line: "a\r\nb\n" gives "a" and "b", while
    // "a\n\nb" keeps the empty middle line.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

bool parseBool(const QString &text, bool &value)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        value = true;
    else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        value = false;
    else {
        bool ok = false;
        const double n = t.toDouble(&ok);
        if (!ok)
            return false;
        value = n != 0;
    }
    return true;
}

// A whole number of 0 or more, the form of the count and age fields.
bool parseCount(const QString &text, qint32 &value)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0)
        return false;
    value = n;
    return true;
}

// Fields 7 and after are optional: a missing or empty one leaves its default, a value that
// is neither is a bad line.
bool parseOptionalFields(const QStringList &fields, SyncSet &set)
{
    const auto present = [&fields](int index) {
        return fields.size() > index && !fields[index].trimmed().isEmpty();
    };
    // Indices 6 to 9 hold includeSubfolders, keepRevisionsAtMost, removeRevisionsOlderThanDays and
    // copySoonAfterChange, in the order optionalFields writes them.
    if (present(6) && !parseBool(fields[6], set.includeSubfolders))
        return false;
    if (present(7) && !parseCount(fields[7], set.keepRevisionsAtMost))
        return false;
    if (present(8) && !parseCount(fields[8], set.removeRevisionsOlderThanDays))
        return false;
    if (present(9) && !parseBool(fields[9], set.copySoonAfterChange))
        return false;
    return true;
}

// The optional fields a set needs: none at the defaults, else up to its last one in use.
QStringList optionalFields(const SyncSet &set)
{
    QStringList fields{set.includeSubfolders ? QStringLiteral("True") : QStringLiteral("False"),
                       QString::number(set.keepRevisionsAtMost),
                       QString::number(set.removeRevisionsOlderThanDays),
                       set.copySoonAfterChange ? QStringLiteral("True") : QStringLiteral("False")};
    // The list is cut after the last field that differs from its default, so parsing the line
    // gives the same set back: with includeSubfolders true and keepRevisionsAtMost 5 only "True"
    // and "5" are written; with copySoonAfterChange set all four are.
    if (set.copySoonAfterChange)
        return fields;
    if (set.removeRevisionsOlderThanDays != 0)
        return fields.mid(0, 3);
    if (set.keepRevisionsAtMost != 0)
        return fields.mid(0, 2);
    if (set.includeSubfolders)
        return fields.mid(0, 1);
    return {};
}

// Converts one line; returns the error that makes it unreadable, if any.
RunError parseLine(const QString &line, int lineNumber, SyncSet &set)
{
    // Line numbers count from 1, and the text names the file, so the report points at the line.
    const QString where = QStringLiteral("line %1 of %2").arg(lineNumber).arg(syncSetFilePath());
    QStringList fields;
    // Fewer than six fields, as on an empty line, is SubscriptOutOfRange; an id that is not a
    // whole number or a revisions flag that is not a boolean is TypeMismatch.
    if (splitString(line, fields, QString(syncSetFieldSeparator)) < 6)
        return runError(ErrorNumber::SubscriptOutOfRange, where);
    bool ok = false;
    set.id = fields[0].trimmed().toInt(&ok);
    if (!ok || !parseBool(fields[3], set.saveRevisions))
        return runError(ErrorNumber::TypeMismatch, where);
    set.source = fields[1];
    set.destination = fields[2];
    convertString2FilterArray(fields[4], set.inclusionFilters);
    convertString2FilterArray(fields[5], set.exclusionFilters);
    if (!parseOptionalFields(fields, set))
        return runError(ErrorNumber::TypeMismatch, where);
    return {};
}

void keepBackupOf(const QByteArray &data)
{
    // The copy holds the bytes as read, byte-order mark included; whether it could be written is
    // not checked.
    saveFileSafely(syncSetFilePath() + QStringLiteral(".bak"), data);
}

} // namespace

QString convertFilterArray2String(const QStringList &sArray)
{
    return sArray.join(QLatin1Char(';'));
}

void convertString2FilterArray(const QString &sString, QStringList &sArray)
{
    splitString(sString, sArray, QStringLiteral(";"));
}

QString syncSetLine(const SyncSet &set)
{
    QStringList fields{QString::number(set.id),
                       set.source,
                       set.destination,
                       set.saveRevisions ? QStringLiteral("True") : QStringLiteral("False"),
                       convertFilterArray2String(set.inclusionFilters),
                       convertFilterArray2String(set.exclusionFilters)};
    fields += optionalFields(set);
    return fields.join(syncSetFieldSeparator);
}

qint32 loadSyncSets(QList<SyncSet> &list, SetFileCopy copy)
{
    QByteArray data;
    const RunError readError = readWholeFile(syncSetFilePath(), data);
    // A missing file returns without a report and list keeps its contents; other read errors are
    // reported and also leave list as it was.
    if (readError.number == ErrorNumber::FileNotFound)
        return ErrorNumber::FileNotFound;
    if (readError.isError()) {
        reportUnexpectedError(readError);
        return readError.number;
    }

    QString text = QString::fromUtf8(data);
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    const QStringList lines = fileLines(text);
    list.clear();
    // Only text that is empty after the byte-order mark gives no lines, since even a lone line
    // break yields one empty line.
    if (lines.isEmpty()) {
        const RunError empty = runError(ErrorNumber::SubscriptOutOfRange,
                                        QStringLiteral("the file %1 is empty").arg(syncSetFilePath()));
        reportUnexpectedError(empty);
        return empty.number;
    }

    // A default RunError is no error, so a file whose lines all parse returns 0; after the first
    // bad line is remembered, later bad lines are skipped without a report.
    RunError firstError;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SyncSet set;
        const RunError lineError = parseLine(lines[i], int(i + 1), set);
        if (!lineError.isError())
            list.append(set);
        else if (!firstError.isError())
            firstError = lineError;
    }
    if (firstError.isError()) {
        if (copy == SetFileCopy::Keep)
            keepBackupOf(data);
        reportUnexpectedError(firstError);
    }
    return firstError.number;
}

qint32 saveSyncSets(const QList<SyncSet> &list)
{
    const QString path = syncSetFilePath();
    // An empty list is stored as no file, which loadSyncSets reads back as 53 with the list
    // untouched.
    if (list.isEmpty()) {
        const RunError error = removeSavedFile(path);
        if (error.isError())
            reportUnexpectedError(error);
        return error.number;
    }
    QString text;
    // Every line, the last included, ends with CR LF, which fileLines accepts as readily as CR or
    // LF alone.
    for (const SyncSet &set : list)
        text += syncSetLine(set) + lineBreak;
    const RunError error = saveFileSafely(path, text.toUtf8());
    if (error.isError()) {
        reportUnexpectedError(error);
        return error.number;
    }
    return 0;
}
