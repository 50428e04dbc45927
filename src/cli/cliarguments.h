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
};

// Reads the arguments that follow the program's name. False for an unknown option or a
// stray argument, with a one-line explanation in error.
bool parseArguments(const QStringList &arguments, CliOptions &options, QString &error);

QString usageText();
// "folvex-sync" and the version: major, minor with two digits, patch with four.
QString versionText();
