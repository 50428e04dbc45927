#pragma once

#include <QString>

#include <sys/types.h>

// Where the per-user runtime folder is looked for. However a run starts (a desktop
// session, cron, a systemd timer, ssh), it must find the same folder, or the lock that
// allows one run per user would not hold; so the environment is consulted only where
// each way agrees.
struct RuntimeFolderPlaces {
    QString fromEnvironment; // $XDG_RUNTIME_DIR; empty when it is not set
    QString perUserRoot;     // "/run/user", which holds "<uid>" while the user has a session
    QString sharedRoot;      // "/tmp", where "folvex-<uid>" is made when neither serves
    QString home;            // the user's home, from the password database: the last resort
};

// The places of this system for the effective user.
RuntimeFolderPlaces systemRuntimeFolderPlaces();

// The first folder that is the user's own and that no one else may write into, of:
// fromEnvironment (absolute; a link to such a folder serves); perUserRoot/<uid> (never a
// link, never made here); sharedRoot/folvex-<uid>, made with mode 0700 when missing;
// home/.cache/folvex-<uid>, likewise. A made folder that is the user's own but open to
// others is closed again (0700); one that someone else made in the shared folder, or a
// link put in its place, is not used. Empty when none serves. Prints nothing. Without
// makeMissing nothing is made or changed: only a folder there already serves.
QString findRuntimeFolder(const RuntimeFolderPlaces &places, uid_t user, bool makeMissing = true);
