#pragma once

#include <QString>
#include <QStringList>

// Which files a run copies: as the settings say, or overridden for this run.
enum class CopyChoice { AsSet, ChangedOnly, All };

struct CliOptions {
    bool yes = false;   // answer Yes to every question instead of asking
    bool quiet = false; // print errors only
    bool help = false;
    bool version = false;
    bool dryRun = false;      // only tell what a run would do; write nothing
    bool status = false;      // only tell how current each set's copies are; no run
    bool notify = false;      // a desktop notification when the run fails or cannot start
    bool lowPriority = false; // copy at low priority whatever the settings say
    CopyChoice copy = CopyChoice::AsSet;
    // --restore: copies of one set back instead of a run.
    bool restore = false;
    qint32 restoreSet = 0;        // --set N: the set's number in the list, from 1
    QString restoreAsOf;          // --as-of "YYYY-MM-DD HH:MM"; empty: the newest copies
    QString restoreTo;            // --to FOLDER; empty: the original place
    QStringList restorePatterns;  // wildcard patterns of relative paths; none: every file
    bool replaceExisting = false; // --replace: files in the --to folder are replaced
};

// Reads the arguments that follow the program's name. False for an unknown option or a
// stray argument, with a one-line explanation in error.
bool parseArguments(const QStringList &arguments, CliOptions &options, QString &error);

QString usageText();
// "folvex-sync" and the version: major, minor with two digits, patch with four.
QString versionText();
