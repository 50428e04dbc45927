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
