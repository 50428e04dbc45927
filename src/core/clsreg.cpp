#include "clsreg.h"

#include "inifile.h"

#include <QStandardPaths>

namespace {
const QString generalSection = QStringLiteral("General");
}

QString clsReg::fileForKey(const QString &sPath)
{
    QStringList parts = sPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.isEmpty())
        parts << QStringLiteral("Folvex");
    for (QString &part : parts)
        part.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           parts.join(QLatin1Char('/')) + QStringLiteral(".conf");
}

QString clsReg::getString(RootKey, const QString &sPath, const QString &sValue, const QString &sDefault) const
{
    IniFile file;
    file.load(fileForKey(sPath));
    QString value;
    return file.stringValue(generalSection, sValue, value) ? value : sDefault;
}

int clsReg::setString(RootKey, const QString &sPath, const QString &sValue, const QString &sData) const
{
    const QString path = fileForKey(sPath);
    IniFile file;
    file.load(path);
    file.setString(generalSection, sValue, sData);
    return file.save(path).number;
}

int clsReg::deleteValue(RootKey, const QString &sPath, const QString &sValue) const
{
    const QString path = fileForKey(sPath);
    IniFile file;
    file.load(path);
    if (!file.remove(generalSection, sValue))
        return ERROR_FILE_NOT_FOUND;
    return file.save(path).number;
}
