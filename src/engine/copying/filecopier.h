#pragma once

#include "copiertemporaries.h" // the temporary files this copier writes, and their removal
#include "replacedfiles.h"
#include "runerror.h"

#include <QString>

class FolderTraits;
class SetFolders;
class StagedCopies;

#include <atomic>
#include <functional>

// What the caller of a copy can do while it runs: stop it, and watch its bytes.
struct CopyControl {
    const std::atomic<bool> *abort = nullptr;                // true stops the copy at once
    std::function<void(qint64 done, qint64 total)> progress; // called after every chunk
    ReplacedFiles *replaced = nullptr; // when set, lets go of the replaced destination files
    // The caller saw nothing at the destination's name (its folder's listing had no such
    // entry), so the copy first tries the way that suits a new name; whatever it finds
    // there after all is treated as ever.
    bool destinationWasAbsent = false;
    // Nothing at the destination is replaced, whatever stands there: the copy is put in
    // place only under a name that is free at that moment on the destination's file
    // system, letter case ignored where the file system ignores it. When a name turns out
    // to be taken, nextName gives the next one to try (a name in the same folder; empty
    // gives up); without it, or once it gives up, the copy fails with "File exists".
    bool neverReplace = false;
    std::function<QString()> nextName;
    // When set, takes the path the copy was put in place under.
    QString *placedAt = nullptr;
    // When set, a copy written whole is not put in place: it waits here under its hidden
    // temporary name until the caller has flushed the disk and puts it in place (see
    // StagedCopies); copyFile's success then means the copy was staged.
    StagedCopies *staging = nullptr;
    // When set, a copy's handle is closed once more before it is staged only where a close
    // can tell of a lost write, and a new copy made without a name gets its permission bits
    // at its making where the folder gives them as asked; without it, always closed once
    // more, and always given its bits by a chmod.
    FolderTraits *folderTraits = nullptr;
    // When set, the source's and the destination's folders are opened through these, below
    // the set's top folders, never through a link; without them, as they are named.
    SetFolders *sourceFolders = nullptr;
    SetFolders *destinationFolders = nullptr;
};

// Copies the regular file source (a link to one is followed) to destination and returns
// no error (number 0) on success. The destination is replaced atomically: the bytes go to
// a hidden temporary file in the destination folder, which takes the source's
// modification time and permission bits and is then renamed over the destination. A
// failure or an abort removes the temporary file and leaves any old destination whole.
// Refused: a source that is not a regular file (never blocks on a FIFO); a destination
// that is a folder, the source itself, or a file without write permission (error 75)
// unless the source is read-only too and the file is the user's own (the copy an earlier
// run made); a missing destination folder (error 76, the folder is never created); a name
// longer than the file system allows, or one it does not accept (error 52). A link at the
// destination is replaced, never followed. Files are not synced one by one: see
// DestinationFlush.
RunError copyFile(const QString &source, const QString &destination, const CopyControl &control = {});

// After the flush that was to make the copy at path durable failed, makes it one that no
// later comparison takes for an unchanged copy of its source, so that the next run copies
// it again: its modification time goes back by a day and a second, further than any file
// system's rounding or time zone offset can hide, and to a time that no source had when it
// was copied. The copy itself stays (it may well be whole). Fails where the time cannot be
// set; a link at path is left alone. folders, when given, opens path's folder.
RunError markCopyUnsettled(const QString &path, SetFolders *folders = nullptr);

// How the bytes of a copy are moved, fastest first: a reflink of the same blocks, an
// in-kernel copy, or reading and writing through a buffer.
enum class CopyMethod { Clone, CopyRange, ReadWrite };

// The method by which the last successful copy made on this thread moved its bytes.
CopyMethod lastCopyMethod();
