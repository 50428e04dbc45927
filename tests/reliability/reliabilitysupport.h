#pragma once

#include "settingsrecord.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// Settings for a run that must go on without asking: every warning off.
inline SettingsRecord settingsWithoutWarnings()
{
    SettingsRecord settings;
    settings.warnSourceNotFound = false;
    settings.warnDestinationNotFound = false;
    settings.warnDestinationFull = false;
    return settings;
}

// The SHA-256 of a file's bytes; empty when it cannot be read.
inline QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

inline QByteArray bytesHash(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The hidden files of a folder: the temporary files of a save or a copy, none of which may
// stay behind.
inline QStringList hiddenEntries(const QString &folder)
{
    QStringList hidden;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(QLatin1Char('.')))
            hidden.append(name);
    }
    return hidden;
}
