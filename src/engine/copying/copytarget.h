#pragma once

#include "descriptor.h"
#include "filecopier.h"
#include "openfolder.h"
#include "runerror.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// The temporary file a copy is written into; removed unless the copy was committed.
class TemporaryFile
{
public:
    TemporaryFile() = default;
    TemporaryFile(TemporaryFile &&) = default;
    TemporaryFile &operator=(TemporaryFile &&) = delete;
    ~TemporaryFile();
    // In folder, held open; destination names the copy in errors.
    RunError create(const FolderHandle &folder, const QString &destination);
    int fd() const { return m_file.fd(); }
    bool close() { return m_file.close(); }
    // The temporary's name in its folder.
    const QByteArray &name() const { return m_name; }
    void commit() { m_committed = true; }
    // Where the file system may give a file it renames the time of the rename (fusefat
    // does), the times the copy must keep: given again once it is in place.
    void keepTimesThroughRename(const struct stat &source);
    // Committed: in place under name in its folder.
    void placedAs(const QByteArray &name);
    // Takes over a temporary file made by other means in folder, to be removed unless
    // committed.
    void adopt(const FolderHandle &folder, const QByteArray &name)
    {
        m_folder = folder;
        m_name = name;
    }

private:
    Descriptor m_file;
    Descriptor m_claim; // closed after the rename or removal above: no other run takes the file
    FolderHandle m_folder;
    QByteArray m_name;
    bool m_committed = false;
    bool m_timesAfterRename = false;
    struct timespec m_times[2] = {};
};

// What a copy writes to: the destination's folder, held open, and its name there; the
// folder's path, and the destination's text for errors. Where nothing may be replaced, the
// name changes while the ones tried are taken.
struct Target {
    FolderHandle folder;
    QByteArray name;
    QByteArray folderPrefix; // ending with "/": what is remembered of a folder is kept by it
    QString text;
    int namesTried = 1;

    int folderFd() const { return folder->fd(); }

    // Moves on to the name the caller gives after one that is taken; false when there is none.
    bool moveToNextName(const CopyControl &control);
};

RunError nameTaken(const Target &target);

// A copy's error as the user reads it: a name the destination refuses for bytes that are
// no text is said to be so, and such bytes show as such.
RunError copyErrorAsShown(RunError error, const QString &destination);

// Tells the caller where the copy went.
RunError placed(const Target &target, const CopyControl &control);

// Puts the whole temporary file in place under a name that nothing has at that moment.
RunError placeUnderFreeName(TemporaryFile &temporary, Target &target, const CopyControl &control);

// Renames the whole temporary file over the target. replacing: a file stood there when the
// copy began, whose handle then goes to control.replaced to be let go of.
RunError placeReplacing(TemporaryFile &temporary, const Target &target, bool replacing,
                        const CopyControl &control);
