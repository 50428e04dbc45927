#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

// Mounting needs root. CI runs the suite as root, so there these tests always run.
#define SKIP_UNLESS_ROOT()                                                                                   \
    do {                                                                                                     \
        if (::geteuid() != 0)                                                                                \
            QSKIP("needs root to mount a scratch file system (CI runs as root)");                            \
    } while (false)

// Gives this process a mount namespace of its own (once; later calls only tell whether it
// has one): the mounts it makes then stay invisible to the rest of the machine, and the
// kernel takes them away when the process ends, even when it is killed or times out.
// Processes it starts share them.
bool keepMountsPrivate();

// A fresh tmpfs laid over folder (made when missing) in this process's own mount namespace,
// seen only by this test and the processes it starts, so that the places a program looks
// in can be set up without touching the machine. flags as for mount(2), e.g. MS_RDONLY.
class PrivateFolder
{
public:
    PrivateFolder(const QString &folder, const char *options, unsigned long flags = 0);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// Every place a per-user runtime folder may come from made unusable for this process and
// the ones it starts: an empty /run/user, /tmp/folvex-<uid> owned by another user and a
// read-only ~/.cache. whyNot() says why it cannot be set up here (not root, no /run/user).
class NoRuntimeFolder
{
public:
    NoRuntimeFolder();
    static QString whyNot();
    bool ready() const;

private:
    PrivateFolder m_runUser;
    PrivateFolder m_squatted;
    PrivateFolder m_readOnlyCache;
};

// A small file system of its own for one test: a tmpfs, or a loop-mounted image of ext4,
// exFAT or NTFS, on a mount point below a temporary folder. It is unmounted (and its image deleted) when
// this object goes, whatever the test did.
class ScratchMount
{
public:
    ScratchMount();
    ~ScratchMount();
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    // options as for mount -o, e.g. "size=2m" or "nr_inodes=32".
    bool mountTmpfs(const QString &options);
    // A fresh image of sizeMiB, made with mkfs.ext4 -q -F and mkfsOptions (e.g. "-m", "0").
    // The image lies in imageFolder when one is given (e.g. on a small tmpfs, which then
    // refuses the disk's writes once it is full, as a failing disk does).
    bool mountExt4(int sizeMiB, const QStringList &mkfsOptions, const QString &options = QString(),
                   const QString &imageFolder = QString());
    // An ext4 image in imageFolder (a small tmpfs) whose free blocks are holes in the image,
    // and everything mkfs wrote is kept in memory: once that tmpfs is full, the file
    // system's own blocks are written as ever and the data of new files is refused, as by
    // a disk that fails only where it was not written before.
    bool mountExt4FailingFreeBlocks(int sizeMiB, const QString &imageFolder);
    // exFAT as on a USB stick: an image made with mkfs.exfat, through exfat-fuse.
    bool mountExfat(int sizeMiB);
    // FAT as on an old stick: an image made with mkfs.fat, through fusefat.
    bool mountFat(int sizeMiB);
    // bindfs over a folder of the temporary folder (ext4 or tmpfs below).
    bool mountBindfs();
    // NTFS: an image made with mkfs.ntfs, through driver ("ntfs-3g", or "lowntfs-3g", which
    // can ignore letter case as Windows does) with its mount options.
    bool mountNtfs(int sizeMiB, const QString &driver, const QString &options = QString());
    // "xfs" or "btrfs": an image made with mkfs.<type>, mounted by the kernel (XFS wants 300 MiB).
    bool mountImageOfType(const QString &type, int sizeMiB);
    // FAT through fusefat: a FUSE driver that keeps no permission bits (chmod fails with
    // ENOSYS) and takes only plain ASCII names.
    bool mountFusefat(int sizeMiB);
    bool unmount();
    // Mounts the same ext4 image again, as a restart after a power cut would.
    bool remount();
    // Unmounts the image and mounts it again on mountPoint (made when missing) through another
    // loop device, as a stick plugged into another port and mounted under another name.
    bool remountAt(const QString &mountPoint);

    // The mount point, ending with "/".
    QString folder() const { return m_mountPoint + QLatin1Char('/'); }
    // What the last failed step said.
    QString lastError() const { return m_error; }

private:
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr);
    // Makes the image's free blocks holes again, and everything else written.
    bool punchFreeBlocks();
    // Makes an image of sizeMiB in folder and formats it with mkfs (the image path added last).
    bool makeImage(const QString &folder, int sizeMiB, const QStringList &mkfs);
    bool mountImage();

    QTemporaryDir m_dir;
    QString m_mountPoint;
    QString m_image;
    QString m_type;
    QString m_options;
    bool m_mounted = false;
    QString m_error;
};

// Takes every free byte of the file system that holds folder, with one filler file
// written until the file system refuses even a single byte.
void fillFreeSpace(const QString &folder);
// Takes every free inode of that file system with empty files; returns how many.
int fillFreeInodes(const QString &folder);
