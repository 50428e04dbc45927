#pragma once

#include "runerror.h"

#include <QList>
#include <QString>

// A small INI file in the syntax QSettings writes: [sections], key=value lines, string
// values quoted when they need it. Lines that are not ours are kept as they are, so a
// save changes only the values it was asked to change.
class IniFile
{
public:
    // Loads path. A missing or unreadable file reads as empty; the result tells which
    // (error 53 for a missing one), so that a file that could not be read is never saved
    // over with only the values set since.
    RunError load(const QString &path);
    // Writes the whole file through the safe save.
    RunError save(const QString &path) const;

    // A plain string value of the section. A missing key, or a value that is not a plain
    // string (a list, or a typed "@..." value), gives false.
    bool stringValue(const QString &section, const QString &key, QString &value) const;
    void setString(const QString &section, const QString &key, const QString &value);
    // Returns false when the key did not exist.
    bool remove(const QString &section, const QString &key);

    QByteArray toText() const;

private:
    struct Line {
        QString section; // the section this line lies in
        QString key;     // empty for headers, comments and blank lines
        QString raw;     // the line as read or as it will be written
    };
    qsizetype find(const QString &section, const QString &key) const;

    QList<Line> m_lines;
};

// How a value's raw text reads: false for values that are not plain strings.
bool decodeIniString(const QString &raw, QString &value);
QString encodeIniString(const QString &value);
