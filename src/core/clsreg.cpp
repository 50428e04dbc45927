/*
 * Maps registry-style key paths onto INI files and keeps each value under [General] through
 * IniFile. Every call loads the file again. A change loads, edits and saves the whole file. The
 * RootKey argument is ignored.
 */
#include "clsreg.h"

#include "inifile.h"

#include <QStandardPaths>

namespace {
const QString generalSection = QStringLiteral("General");

// Loads the file for a change. Only a missing file starts empty: one that exists but
// cannot be read would otherwise be replaced by a file of the changed value alone.
RunError loadForChange(IniFile &file, const QString &path)
{
    const RunError error = file.load(path);
    // Only FileNotFound is turned into success, so a missing file starts empty while any other
    // read error stops the change.
    return error.number == ErrorNumber::FileNotFound ? RunError() : error;
}
} // namespace

QString clsReg::fileForKey(const QString &sPath)
{
    // For example, "Software\Harbelin\Folvex" splits into [Software, Harbelin, Folvex], loses
    // "Software", and maps to <config>/Harbelin/Folvex.conf. Empty parts from doubled backslashes
    // are skipped.
    QStringList parts = sPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.isEmpty())
        parts << QStringLiteral("Folvex");
    // A '/' inside a part becomes '_' so that a single part never adds an extra folder level.
    for (QString &part : parts)
        part.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           parts.join(QLatin1Char('/')) + QStringLiteral(".conf");
}

QString clsReg::getString(RootKey, const QString &sPath, const QString &sValue, const QString &sDefault) const
{
    IniFile file;
    // The load result is ignored: an unreadable or missing file reads as empty, so sDefault is
    // returned.
    file.load(fileForKey(sPath));
    QString value;
    return file.stringValue(generalSection, sValue, value) ? value : sDefault;
}

int clsReg::setString(RootKey, const QString &sPath, const QString &sValue, const QString &sData) const
{
    const QString path = fileForKey(sPath);
    IniFile file;
    if (const RunError error = loadForChange(file, path); error.isError())
        return error.number;
    file.setString(generalSection, sValue, sData);
    return file.save(path).number;
}

int clsReg::deleteValue(RootKey, const QString &sPath, const QString &sValue) const
{
    const QString path = fileForKey(sPath);
    IniFile file;
    if (const RunError error = loadForChange(file, path); error.isError())
        return error.number;
    // A missing value returns before the save, so the file is not rewritten.
    if (!file.remove(generalSection, sValue))
        return ERROR_FILE_NOT_FOUND;
    return file.save(path).number;
}
