#include "paths.h"

#include "runtimefolder.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <unistd.h>

namespace {
QString withTrailingSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace

QString appFolder()
{
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Harbelin");
}

QString settingsFilePath()
{
    return configFolder() + QStringLiteral("/Folvex.conf");
}

QString syncSetFilePath()
{
    return configFolder() + QStringLiteral("/Folvex/syncset.data");
}

QString runtimeFolder()
{
    return findRuntimeFolder(systemRuntimeFolderPlaces(), ::geteuid());
}

QString existingRuntimeFolder()
{
    return findRuntimeFolder(systemRuntimeFolderPlaces(), ::geteuid(), false);
}
