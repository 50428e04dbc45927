#pragma once

#include "syncpreview.h"

class Console;

// Prints a dry run on the console, set by set: each copy with the name it would get, each
// file left alone because its copy is the same, and each copy that would fail.
class DryRunPrinter : public SyncPreview
{
public:
    explicit DryRunPrinter(Console &console);

    void beginSet(int number, const SyncSet &set) override;
    void showPlan(const SetPlan &plan, const QList<CopyResult> &failures) override;
    void showRemovals(const QStringList &paths) override;

    // The closing line of a dry run that went through every set.
    static QString summary(const SyncOutcome &outcome);

private:
    // A path as shown: within a set that includes subfolders, relative to the set's folder.
    QString sourceShown(const QString &path) const;
    QString destinationShown(const QString &path) const;

    Console &m_console;
    QString m_sourceFolder;      // of the set shown, when it includes subfolders
    QString m_destinationFolder; // the same for its destination
};
