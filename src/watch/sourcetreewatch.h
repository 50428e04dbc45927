#pragma once

#include "syncset.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

// Tells when anything a set copies may have changed: its source file, the files of its source
// folder, or with subfolders those of every folder a run's walk enters (not links to
// folders, not other file systems mounted inside, not folders its exclusion patterns leave
// out), files its patterns leave out not counted. Folders created, moved in, removed or moved out while it
// watches are followed. The kernel (inotify) does the watching: nothing runs while nothing changes.
//
// Every folder takes one of the user's inotify watches, of which the system allows a
// limited number (fs.inotify.max_user_watches). Where they run out, the folders walked
// first (those nearest the top) stay watched, the others are not, and watchesRanOut says so,
// once for this watch.
class SourceTreeWatch : public QObject
{
    Q_OBJECT
public:
    explicit SourceTreeWatch(QObject *parent = nullptr);
    ~SourceTreeWatch() override;
    SourceTreeWatch(const SourceTreeWatch &) = delete;
    SourceTreeWatch &operator=(const SourceTreeWatch &) = delete;

    // Begins watching the set's source; false when not even its top can be watched (no such
    // folder, no inotify here), with why in error().
    bool start(const SyncSet &set);
    void stop();

    int watchedFolders() const { return int(m_folders.size()); }
    // Whether some folders are not watched for want of watches.
    bool isPartial() const { return m_ranOut; }
    QString error() const { return m_error; }

    // Reads the changes the kernel holds now (what the notifier calls; tests call it to take
    // in what they just did).
    void readChanges();

signals:
    void changed();
    // The system allows no more watches: firstLeftOut is the first folder not watched.
    void watchesRanOut(int watched, const QString &firstLeftOut);

private:
    // Watches folder (ending with "/") and, with subfolders, every folder below it that a walk
    // enters, parents first.
    void watchTree(const QString &folder);
    // Watches one folder; false where the watches have run out.
    bool watchFolder(const QString &folder);
    void forgetTree(const QString &folder);
    // Whether a change to the entry name of folder (watched) concerns the set.
    bool concernsSet(const QString &folder, const QString &name, bool isFolder) const;
    bool isLeftOutFolder(const QString &name) const;

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<int, QString> m_folders; // watch descriptor -> folder path ending with "/"
    QString m_top;                 // the source folder, or the folder of a source file
    QString m_fileName;            // a source file's name; empty for a folder
    bool m_subfolders = false;
    QStringList m_folderPatterns;
    QStringList m_inclusionFilters;
    QStringList m_exclusionFilters;
    bool m_ranOut = false;
    QString m_error;
};
