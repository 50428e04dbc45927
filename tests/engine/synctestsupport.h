#pragma once

#include "settingsrecord.h"
#include "synchost.h"
#include "syncset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// A SyncHost that answers questions from a queue and records everything the run tells it.
class ScriptedSyncHost : public SyncHost
{
public:
    QList<bool> answers;                                     // the next answers, first first
    bool defaultAnswer = false;                              // when the queue is empty
    bool cancel = false;                                     // what cancelRequested() reports
    std::function<void(const QString &question)> onQuestion; // before the answer
    std::function<void(const QString &source)> onCurrentFile;
    std::function<void(qint64 done, qint64 total)> onCopyProgress;

    QStringList questions;
    int range = -1;
    QList<int> values;
    QStringList percents;
    QStringList sources; // of every copy started, in order
    QStringList destinations;
    QList<RunError> errors;

    bool askWarning(const QString &text) override
    {
        questions.append(text);
        if (onQuestion)
            onQuestion(text);
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    void setProgressRange(int maximum) override { range = maximum; }
    void setProgressValue(int value) override { values.append(value); }
    void setPercentText(const QString &text) override { percents.append(text); }
    void setCurrentFile(const QString &source, const QString &destination) override
    {
        sources.append(source);
        destinations.append(destination);
        if (onCurrentFile)
            onCurrentFile(source);
    }
    void setCopyProgress(qint64 done, qint64 total) override
    {
        if (onCopyProgress)
            onCopyProgress(done, total);
    }
    bool cancelRequested() override { return cancel; }
    void reportError(const RunError &error) override { errors.append(error); }
};

// Folders and files of a test below one temporary folder.
class SyncFolders
{
public:
    // The absolute path of a folder below the root, created, ending with "/".
    QString folder(const QString &relative) const
    {
        const QString path = m_dir.path() + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    }
    // Writes a file below the root and returns its absolute path.
    QString file(const QString &relative, const QByteArray &content = QByteArray("x")) const
    {
        const QString path = m_dir.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QString path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every entry of a folder, hidden ones too, sorted.
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

private:
    QTemporaryDir m_dir;
};

inline SyncSet makeSet(const QString &source, const QString &destination, bool saveRevisions = false,
                       const QString &inclusion = QString(), const QString &exclusion = QString())
{
    SyncSet set;
    set.source = source;
    set.destination = destination;
    set.saveRevisions = saveRevisions;
    convertString2FilterArray(inclusion, set.inclusionFilters);
    convertString2FilterArray(exclusion, set.exclusionFilters);
    return set;
}

// A set that copies the whole tree of source into destination.
inline SyncSet treeSet(const QString &source, const QString &destination,
                       const QString &inclusion = QString(), const QString &exclusion = QString(),
                       bool revisions = false)
{
    SyncSet set = makeSet(source, destination, revisions, inclusion, exclusion);
    set.id = 1;
    set.includeSubfolders = true;
    return set;
}

// Settings for a run that must go on without asking: every warning off.
inline SettingsRecord settingsWithoutWarnings()
{
    SettingsRecord settings;
    settings.warnSourceNotFound = false;
    settings.warnDestinationNotFound = false;
    settings.warnDestinationFull = false;
    return settings;
}

// The questions of the run, exactly as the user reads them.
inline QString haltQuestionText(const QString &sentence, const QString &path)
{
    return sentence + QStringLiteral("\r\n\r\n[") + path +
           QStringLiteral("]\r\n\r\nContinue with synchronization?");
}

inline QString sourceQuestionText(const QString &source)
{
    return haltQuestionText(
        QStringLiteral("Synchronization was halted because the following source file cannot be found."),
        source);
}

inline QString destinationQuestionText(const QString &destination)
{
    return haltQuestionText(
        QStringLiteral(
            "Synchronization was halted because the following destination disk could not be located. "
            "Please ensure that the disk is properly inserted into the drive."),
        destination);
}

inline QString spaceQuestionText(const QString &destination)
{
    return haltQuestionText(
        QStringLiteral("Synchronization was halted because the following destination disk "
                       "does not have enough available space."),
        destination);
}

inline const QString driveErrorQuestionText =
    QStringLiteral("An unexpected error occured while synchronizing [getDiskDriveStatus]. It may be possible "
                   "to continue normally.");
