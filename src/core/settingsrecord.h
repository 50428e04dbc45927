#pragma once

#include <QString>

struct EventLogSettings {
    bool enabled = false; // "advevlo"
    QString fileName;     // "advevfi"
};

struct AdvancedSettings {
    bool startWithWindows = true; // "advstar"
    bool showSplash = false;      // "advstsp"
    bool quickSync = false;       // "advquis"
    EventLogSettings eventLog;
    int staleDays = 0;             // "advstal": warn of a set not copied completely for so many days; 0 off
    bool makeUpMissedRuns = false; // "advmiss": run a missed scheduled synchronization as soon as possible
    // "advwait": a question of a scheduled run waits at most so many minutes for an answer, then
    // counts as No for its set only; 0 waits for ever.
    int answerWaitMinutes = 10;
    bool lowPriority = false; // "advlowp": a run's threads at the idle I/O class and the lowest CPU priority
    bool holdOnBattery = false; // "advbatt": a scheduled run due on battery waits for mains power
    // "advquie": a set copied soon after its files change waits until its source has been quiet
    // for so many seconds.
    int quietSeconds = 60;
};

struct SpecifiedTime {
    int day = 0;    // "timsped": 0 every day, 1 Monday ... 7 Sunday
    int hour = 0;   // "timspeh"
    int minute = 0; // "timspem"
};

struct TimingSettings {
    bool recursive = true;     // "timrecb"
    int recursiveMinutes = 15; // "timrecm"
    SpecifiedTime specified;
    bool onDriveConnected = false; // "timdriv": also run a set when its destination drive is connected
};

// Every option of the program.
struct SettingsRecord {
    bool enabled = false; // "folvexe": automatic synchronization is on
    TimingSettings timing;
    bool warnDestinationNotFound = true; // "ward404"
    bool warnDestinationFull = true;     // "wardful"
    bool warnSourceNotFound = true;      // "wars404"
    bool copyChangedOnly = false;        // "chgonly": leave out files whose copy is the same already
    AdvancedSettings advanced;
};
