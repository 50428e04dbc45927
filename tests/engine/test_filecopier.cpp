/*
 * Tests the single-file copier on real files: byte-exact copies by each copy method, kept times
 * and permission bits, link handling, failures that must leave the old destination and no
 * temporaries, never-replace placement with next names, sparse files, aborts, a source changing
 * mid-copy, and the naming and cleanup of temporaries. Each slot builds files in a scratch folder
 * and calls copyFile, often with a CopyControl. Its progress callback is used both to check
 * progress and to act in the middle of a copy. limitCopyMethods and limitNameClaims narrow the
 * ways the copier may use, and cleanup puts both back after every slot.
 */
#include "copyplacement.h"
#include "destinationflush.h"
#include "filecopier.h"
#include "foldertraits.h"
#include "rawfiles.h"
#include "skippedtests.h"
#include "testseams.h"

#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// 1 << 20 = 1048576 bytes, held as a 64-bit value so products such as 5 * 1024 * MiB are worked
// out in 64 bits and don't overflow.
constexpr qint64 MiB = qint64(1) << 20;

// Uses lstat, so a link is described as a link rather than by its target; the tests rely on this
// to see a link left in place. Any failure ends the test run.
struct stat statOf(const QByteArray &path)
{
    struct stat st {
    };
    if (::lstat(path.constData(), &st) != 0)
        qFatal("cannot stat %s", path.constData());
    return st;
}

// Sets the access time to whole seconds and the modification time to seconds plus nanoseconds.
// With flag 0 a link is followed.
void setModificationTime(const QByteArray &path, qint64 seconds, long nanoseconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, nanoseconds}};
    if (::utimensat(AT_FDCWD, path.constData(), times, 0) != 0)
        qFatal("cannot set the time of %s", path.constData());
}

// Gives folder a default access list that leaves new files' group and others nothing:
// owner rwx, group none, others none (the kernel's binary form, version 2).
bool setDefaultAccessList(const QByteArray &folder)
{
    struct Entry {
        quint16 tag;
        quint16 permissions;
        quint32 id;
    };
    constexpr quint32 Version = 2;
    constexpr quint32 NoId = 0xffffffff;
    const Entry entries[] = {{0x01, 7, NoId}, {0x04, 0, NoId}, {0x20, 0, NoId}}; // owner, group, others
    // The value is the version word followed by the packed entries; the fields are 2, 2 and 4
    // bytes, so each entry is 8 bytes.
    QByteArray value(reinterpret_cast<const char *>(&Version), sizeof Version);
    value.append(reinterpret_cast<const char *>(entries), sizeof entries);
    // Returns false where the file system refuses the attribute, which the caller turns into a
    // skip.
    return ::setxattr(folder.constData(), "system.posix_acl_default", value.constData(), size_t(value.size()),
                      0) == 0;
}

// How a copy is expected to fail: what stands where, and which error it gives.
enum class Failure {
    SourceMissing,
    SourceFifo,
    SourceSocket,
    SourceFolder,
    DestinationReadOnly,
    DestinationFolder,
    DestinationFolderMissing,
    DestinationParentIsFile,
    SameFileHardLink,
    SameFileOtherSpelling,
    NameTooLong,
};

} // namespace

// Registering the enums lets them be columns of the data tables.
Q_DECLARE_METATYPE(CopyMethod)
Q_DECLARE_METATYPE(NameClaim)
Q_DECLARE_METATYPE(Failure)

class TestFileCopier : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every slot and sets Clone and RenameNoReplace again, so a limit chosen in one
    // slot does not carry into the next.
    void cleanup()
    {
        limitCopyMethods(CopyMethod::Clone);
        limitNameClaims(NameClaim::RenameNoReplace);
    }

    void copiesBytesExactly_data()
    {
        QTest::addColumn<CopyMethod>("method");
        QTest::addColumn<qint64>("size");
        for (const auto &[name, method] :
             {std::pair{"clone", CopyMethod::Clone}, std::pair{"copy range", CopyMethod::CopyRange},
              std::pair{"read and write", CopyMethod::ReadWrite}}) {
            // 3 MiB plus 17 bytes is not a multiple of any power-of-two chunk, so the last chunk
            // is partial.
            QTest::addRow("%s, 3 MiB and a bit", name) << method << 3 * MiB + 17;
            QTest::addRow("%s, one byte", name) << method << qint64(1);
            QTest::addRow("%s, empty", name) << method << qint64(0);
        }
    }
    void copiesBytesExactly()
    {
        QFETCH(CopyMethod, method);
        QFETCH(qint64, size);
        ScratchFolder dir;
        const QByteArray data = sampleBytes(size);
        writeRawFile(dir.raw("source.bin"), data);
        writeRawFile(dir.raw("copy.bin"), sampleBytes(5 * MiB, 2)); // longer: no old tail may stay
        limitCopyMethods(method);
        qint64 lastDone = -1;
        qint64 lastTotal = -1;
        CopyControl control;
        // Progress must rise strictly; the last call must report the whole size as both done and
        // total.
        control.progress = [&](qint64 done, qint64 total) {
            QVERIFY(done > lastDone);
            lastDone = done;
            lastTotal = total;
        };

        const RunError error = copyFile(dir.folder() + "source.bin", dir.folder() + "copy.bin", control);
        QCOMPARE(error.number, 0);
        QVERIFY(readRawFile(dir.raw("copy.bin")) == data);
        // The method used must be the one the copier is limited to or one ordered after it. An
        // empty source and the read-and-write limit must both end on ReadWrite.
        QVERIFY(int(lastCopyMethod()) >= int(method));
        if (method == CopyMethod::ReadWrite || size == 0)
            QCOMPARE(lastCopyMethod(), CopyMethod::ReadWrite);
        // An empty source need not report progress, so the done and total checks apply only when
        // there are bytes.
        if (size > 0) {
            QCOMPARE(lastDone, size);
            QCOMPARE(lastTotal, size);
        }
        // No temporary of the copier may be left beside the copy.
        QCOMPARE(copierTemporariesIn(dir.path()), 0);
    }

    void keepsModificationTimeAndPermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0640") << 0640;
        QTest::newRow("0755") << 0755;
        QTest::newRow("read-only 0444") << 0444;
        QTest::newRow("0600") << 0600;
    }
    void keepsModificationTimeAndPermissions()
    {
        QFETCH(int, mode);
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), "contents");
        QVERIFY(::chmod(dir.raw("source").constData(), mode_t(mode)) == 0);
        // An odd nanosecond count shows the time is kept to the nanosecond, not rounded to whole
        // seconds.
        setModificationTime(dir.raw("source"), 1234567891, 123456789);

        QCOMPARE(copyFile(dir.folder() + "source", dir.folder() + "copy").number, 0);
        const struct stat copy = statOf(dir.raw("copy"));
        // Masking with 07777 compares only permission bits, including setuid, setgid and sticky,
        // and drops the file-type bits.
        QCOMPARE(int(copy.st_mode & 07777), mode);
        QCOMPARE(qint64(copy.st_mtim.tv_sec), qint64(1234567891));
        QCOMPARE(qint64(copy.st_mtim.tv_nsec), qint64(123456789));
    }

    // A new copy made without a name is given its bits at its making where the folder gives
    // them as asked, and by a chmod where the creation mask or a default access list of the
    // folder would narrow them: either way it ends with the source's bits.
    void newCopyGetsTheSourceBits_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("defaultAccessList");
        QTest::addColumn<bool>("givenAtMaking");
        QTest::newRow("0644, mask 022") << 0644 << 022 << false << true;
        QTest::newRow("read-only 0444, mask 022") << 0444 << 022 << false << true;
        QTest::newRow("0777, mask 000") << 0777 << 0 << false << true;
        // Rows set givenAtMaking where mode & mask is 0 and no default list is set: 0644 & 022 is
        // 0, but 0664 & 022 leaves 020, the group write bit.
        QTest::newRow("0664, mask 022 clears group write") << 0664 << 022 << false << false;
        QTest::newRow("0644, mask 077") << 0644 << 077 << false << false;
        QTest::newRow("0755, folder's default list gives the group nothing") << 0755 << 022 << true << false;
    }
    void newCopyGetsTheSourceBits()
    {
        QFETCH(int, mode);
        QFETCH(int, mask);
        QFETCH(bool, defaultAccessList);
        QFETCH(bool, givenAtMaking);
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), "contents");
        QVERIFY(::chmod(dir.raw("source").constData(), mode_t(mode)) == 0);
        QVERIFY(::mkdir(dir.raw("copies").constData(), 0755) == 0);
        if (defaultAccessList && !setDefaultAccessList(dir.raw("copies")))
            QSKIP("the scratch folder's file system keeps no access lists");
        // umask applies to the whole process, so the old mask is put back by the guard however the
        // slot ends.
        const mode_t maskBefore = ::umask(mode_t(mask));
        const auto restore = qScopeGuard([maskBefore] { ::umask(maskBefore); });

        FolderTraits traits;
        const QByteArray prefix = dir.raw("copies") + '/';
        // Only a local disk file system is trusted to make files as asked.
        const bool localDisk = !traits.mayReportLostWrites(prefix);
        // The traits must report that new files get their mode only for the rows marked so, and
        // only on a local disk.
        QCOMPARE(traits.givesNewFilesTheirMode(prefix, mode_t(mode)), givenAtMaking && localDisk);
        CopyControl control;
        // destinationWasAbsent and folderTraits together select the new-file path this slot
        // checks.
        control.destinationWasAbsent = true;
        control.folderTraits = &traits;
        QCOMPARE(copyFile(dir.folder() + "source", dir.folder() + "copies/copy", control).number, 0);
        // Whichever way the bits are set, the copy ends with the source's bits and bytes.
        QCOMPARE(int(statOf(dir.raw("copies/copy")).st_mode & 07777), mode);
        QCOMPARE(readRawFile(dir.raw("copies/copy")), QByteArray("contents"));
    }

    void sourceLinkIsFollowed()
    {
        ScratchFolder dir;
        writeRawFile(dir.raw("target"), "the real bytes");
        // The relative link target resolves against the link's own folder.
        QVERIFY(::symlink("target", dir.raw("link").constData()) == 0);
        QCOMPARE(copyFile(dir.folder() + "link", dir.folder() + "copy").number, 0);
        // The copy is a regular file holding the target's bytes, not a link.
        QVERIFY(S_ISREG(statOf(dir.raw("copy")).st_mode));
        QCOMPARE(readRawFile(dir.raw("copy")), QByteArray("the real bytes"));
    }

    void destinationLinkIsReplacedNotFollowed()
    {
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), "new");
        writeRawFile(dir.raw("elsewhere"), "must stay");
        // destination is a link to elsewhere, so writing through it would change elsewhere's
        // bytes.
        QVERIFY(::symlink("elsewhere", dir.raw("destination").constData()) == 0);

        QCOMPARE(copyFile(dir.folder() + "source", dir.folder() + "destination").number, 0);
        // The link itself is replaced by a regular file, while its target keeps its bytes.
        QVERIFY(S_ISREG(statOf(dir.raw("destination")).st_mode));
        QCOMPARE(readRawFile(dir.raw("destination")), QByteArray("new"));
        QCOMPARE(readRawFile(dir.raw("elsewhere")), QByteArray("must stay"));
    }

    void failureKeepsOldDestination_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<int>("expected");
        // The name-too-long row expects the system's ENAMETOOLONG value; the others expect the
        // fixed numbers the copier returns.
        QTest::newRow("source missing") << Failure::SourceMissing << 53;
        QTest::newRow("source is a FIFO") << Failure::SourceFifo << 75;
        QTest::newRow("source is a socket") << Failure::SourceSocket << 75;
        QTest::newRow("source is a folder") << Failure::SourceFolder << 75;
        QTest::newRow("destination is read-only") << Failure::DestinationReadOnly << 75;
        QTest::newRow("destination is a folder") << Failure::DestinationFolder << 75;
        QTest::newRow("destination folder missing") << Failure::DestinationFolderMissing << 76;
        QTest::newRow("destination folder is a file") << Failure::DestinationParentIsFile << 76;
        QTest::newRow("same file through a hard link") << Failure::SameFileHardLink << 75;
        QTest::newRow("same file spelled differently") << Failure::SameFileOtherSpelling << 75;
        // 256 bytes is one more than the longest name longestNameIsCopied copies.
        QTest::newRow("name over 255 bytes") << Failure::NameTooLong << int(ENAMETOOLONG);
    }
    void failureKeepsOldDestination()
    {
        QFETCH(Failure, failure);
        QFETCH(int, expected);
        ScratchFolder dir;
        QString source = dir.folder() + "source";
        QString destination = dir.folder() + "destination";
        QByteArray watched = dir.raw("destination"); // must keep its old bytes
        writeRawFile(dir.raw("source"), "new bytes");
        writeRawFile(dir.raw("destination"), "old bytes");
        switch (failure) {
        case Failure::SourceMissing: source = dir.folder() + "gone"; break;
        case Failure::SourceFifo: // must fail at once, never wait for a writer
            makeFifo(dir.raw("fifo"));
            source = dir.folder() + "fifo";
            break;
        case Failure::SourceSocket:
            makeSocketNode(dir.raw("socket"));
            source = dir.folder() + "socket";
            break;
        // The scratch folder itself serves as a source that is a folder.
        case Failure::SourceFolder: source = dir.path(); break;
        case Failure::DestinationReadOnly: // also for root, who could write it
            QVERIFY(::chmod(watched.constData(), 0444) == 0);
            break;
        case Failure::DestinationFolder:
            QVERIFY(::mkdir(dir.raw("folder").constData(), 0755) == 0);
            // The folder standing at the destination is left as it is, so the watched file becomes
            // the source, which must keep its new bytes.
            destination = dir.folder() + "folder";
            watched = dir.raw("source");
            break;
        case Failure::DestinationFolderMissing: destination = dir.folder() + "unplugged/destination"; break;
        // destination is a plain file, so destination/inner has a file where its parent folder
        // should be.
        case Failure::DestinationParentIsFile: destination = dir.folder() + "destination/inner"; break;
        case Failure::SameFileHardLink:
            // A hard link makes source and destination one inode under two names.
            QVERIFY(::link(dir.raw("destination").constData(), dir.raw("hardlink").constData()) == 0);
            source = dir.folder() + "hardlink";
            break;
        // The /./ spelling names the same file by another path, so only a comparison of files, not
        // of strings, finds it.
        case Failure::SameFileOtherSpelling: source = dir.path() + "/./destination"; break;
        case Failure::NameTooLong: destination = dir.folder() + QString(256, QLatin1Char('n')); break;
        }
        // Inode and nanosecond time are taken first, so either a rename over the file or a rewrite
        // in place would show.
        const struct stat before = statOf(watched);

        const RunError error = copyFile(source, destination);
        QCOMPARE(error.number, expected);
        QVERIFY(!error.description.isEmpty());
        QCOMPARE(readRawFile(watched),
                 failure == Failure::DestinationFolder ? QByteArray("new bytes") : QByteArray("old bytes"));
        const struct stat after = statOf(watched);
        // The same inode means the destination was not replaced by a new file.
        QCOMPARE(after.st_ino, before.st_ino);
        // The same nanosecond time means it was not rewritten in place either.
        QCOMPARE(qint64(after.st_mtim.tv_nsec), qint64(before.st_mtim.tv_nsec));
        QCOMPARE(copierTemporariesIn(dir.path()), 0);
        QVERIFY(!QFile::exists(dir.folder() + "unplugged")); // a missing folder is never made
    }

    // The copy an earlier run made of a read-only source is read-only too (it keeps the
    // source's bits), and it is replaced; a read-only file whose source may be written
    // was protected by the user, and one that is not ours is not our copy: both stay.
    void readOnlyDestination_data()
    {
        QTest::addColumn<int>("sourceMode");
        QTest::addColumn<int>("destinationMode");
        QTest::addColumn<bool>("someoneElses");
        QTest::addColumn<int>("expected");
        QTest::newRow("both read-only") << 0444 << 0444 << false << 0;
        QTest::newRow("both readable by the owner only") << 0400 << 0400 << false << 0;
        // Only the owner's write bit counts here: 0466 leaves the owner read-only, so the
        // destination is replaced as an earlier copy.
        QTest::newRow("source writable by others only") << 0466 << 0444 << false << 0;
        QTest::newRow("source writable") << 0644 << 0444 << false << 75;
        QTest::newRow("read-only, but someone else's") << 0444 << 0444 << true << 75;
    }
    void readOnlyDestination()
    {
        QFETCH(int, sourceMode);
        QFETCH(int, destinationMode);
        QFETCH(bool, someoneElses);
        QFETCH(int, expected);
        if (someoneElses && ::geteuid() != 0)
            QSKIP("needs root to give a file to another user");
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), "new bytes");
        writeRawFile(dir.raw("copy"), "old bytes");
        QVERIFY(::chmod(dir.raw("source").constData(), mode_t(sourceMode)) == 0);
        QVERIFY(::chmod(dir.raw("copy").constData(), mode_t(destinationMode)) == 0);
        if (someoneElses)
            QVERIFY(::chown(dir.raw("copy").constData(), 65534, 65534) == 0);

        const RunError error = copyFile(dir.folder() + "source", dir.folder() + "copy");
        QCOMPARE(error.number, expected);
        QCOMPARE(readRawFile(dir.raw("copy")),
                 expected == 0 ? QByteArray("new bytes") : QByteArray("old bytes"));
        // On success the copy takes the source's mode; on refusal the old mode stays.
        QCOMPARE(int(statOf(dir.raw("copy")).st_mode & 07777), expected == 0 ? sourceMode : destinationMode);
        QCOMPARE(copierTemporariesIn(dir.path()), 0);
    }

    // Where nothing may be replaced, whatever stands at a name keeps it, and the copy takes
    // the next name the caller gives; both ways of putting a copy in place are tried.
    void neverReplaceTakesTheNextFreeName_data()
    {
        QTest::addColumn<QByteArray>("inTheWay"); // what stands at "copy"
        QTest::addColumn<bool>("seenAbsent");     // the caller's listing did not show it
        QTest::addColumn<bool>("withNextNames");
        // Each case runs both with the caller's listing missing the name and with it showing the
        // name.
        for (const bool absent : {true, false}) {
            const char *how = absent ? "taken since the listing" : "listed";
            QTest::addRow("file, %s", how) << QByteArray("file") << absent << true;
            QTest::addRow("folder, %s", how) << QByteArray("folder") << absent << true;
            QTest::addRow("link, %s", how) << QByteArray("link") << absent << true;
            QTest::addRow("file, no other name, %s", how) << QByteArray("file") << absent << false;
        }
    }
    void neverReplaceTakesTheNextFreeName()
    {
        QFETCH(QByteArray, inTheWay);
        QFETCH(bool, seenAbsent);
        QFETCH(bool, withNextNames);
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), "new bytes");
        writeRawFile(dir.raw("elsewhere"), "elsewhere");
        writeRawFile(dir.raw("copy_2"), "second");
        if (inTheWay == "file")
            writeRawFile(dir.raw("copy"), "first");
        else if (inTheWay == "folder")
            QVERIFY(::mkdir(dir.raw("copy").constData(), 0755) == 0);
        else
            QVERIFY(::symlink("elsewhere", dir.raw("copy").constData()) == 0);
        // copy_2 already exists, so the copier must pass over it and land on copy_3.
        QStringList nextNames{"copy_2", "copy_3"};
        QString placedAt;
        CopyControl control;
        control.neverReplace = true;
        control.destinationWasAbsent = seenAbsent;
        if (withNextNames)
            control.nextName = [&] { return nextNames.takeFirst(); };
        control.placedAt = &placedAt;

        const RunError error = copyFile(dir.folder() + "source", dir.folder() + "copy", control);
        if (withNextNames) {
            QCOMPARE(error.number, 0);
            QCOMPARE(placedAt, dir.folder() + "copy_3");
            QCOMPARE(readRawFile(dir.raw("copy_3")), QByteArray("new bytes"));
        } else {
            // Without a next name the copier fails with EEXIST and does not replace what stands at
            // copy.
            QCOMPARE(error.number, int(EEXIST));
            QVERIFY(!QFile::exists(dir.folder() + "copy_3"));
        }
        QCOMPARE(readRawFile(dir.raw("copy_2")), QByteArray("second"));
        QCOMPARE(readRawFile(dir.raw("elsewhere")), QByteArray("elsewhere"));
        const struct stat first = statOf(dir.raw("copy"));
        // A folder or a link at copy is left as it was, and the link is not followed.
        if (inTheWay == "file")
            QCOMPARE(readRawFile(dir.raw("copy")), QByteArray("first"));
        else
            QVERIFY(inTheWay == "folder" ? S_ISDIR(first.st_mode) : S_ISLNK(first.st_mode));
        QCOMPARE(copierTemporariesIn(dir.path()), 0);
    }

    // A name that something takes while the copy is being written is not replaced either,
    // whichever way of claiming a name the file system leaves: the last way, a look just
    // before a plain rename, included.
    void nameTakenDuringTheCopyIsKept_data()
    {
        QTest::addColumn<NameClaim>("claim");
        QTest::addColumn<bool>("folder"); // a folder takes the name, else a file
        // Each name claim is forced in turn, including the one that looks just before a plain
        // rename.
        for (const auto &[claim, by] : {std::pair{NameClaim::RenameNoReplace, "rename without replacing"},
                                        std::pair{NameClaim::Link, "hard link"},
                                        std::pair{NameClaim::CheckThenRename, "look, then rename"}}) {
            QTest::addRow("file, %s", by) << claim << false;
            QTest::addRow("folder, %s", by) << claim << true;
        }
    }
    void nameTakenDuringTheCopyIsKept()
    {
        QFETCH(NameClaim, claim);
        QFETCH(bool, folder);
        limitNameClaims(claim);
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), "new bytes");
        bool taken = false;
        CopyControl control;
        control.neverReplace = true;
        control.nextName = [] { return QStringLiteral("copy_2"); };
        // The first progress call puts a file or folder at copy while the copy is being written;
        // std::exchange makes every later call do nothing.
        control.progress = [&](qint64, qint64) {
            if (std::exchange(taken, true))
                return;
            if (folder)
                ::mkdir(dir.raw("copy").constData(), 0755);
            else
                writeRawFile(dir.raw("copy"), "meanwhile");
        };
        QString placedAt;
        control.placedAt = &placedAt;

        QCOMPARE(copyFile(dir.folder() + "source", dir.folder() + "copy", control).number, 0);
        QVERIFY(taken);
        // The copier falls to the next name instead of replacing what appeared.
        QCOMPARE(placedAt, dir.folder() + "copy_2");
        QCOMPARE(readRawFile(dir.raw("copy_2")), QByteArray("new bytes"));
        if (folder)
            QVERIFY(S_ISDIR(statOf(dir.raw("copy")).st_mode));
        else
            QCOMPARE(readRawFile(dir.raw("copy")), QByteArray("meanwhile"));
        QCOMPARE(copierTemporariesIn(dir.path()), 0);
    }

    // Some files (those of /proc, for one) have content behind a size of 0; the copy holds
    // every byte a read of the file gives, by whichever method is allowed.
    void sourceSizedZeroIsCopiedWhole_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<CopyMethod>("method");
        // These files report size 0 yet read with content; the slot skips where that is not so.
        for (const char *path : {"/proc/version", "/proc/filesystems"}) {
            QTest::addRow("%s, fastest", path) << QByteArray(path) << CopyMethod::Clone;
            QTest::addRow("%s, copy range", path) << QByteArray(path) << CopyMethod::CopyRange;
            QTest::addRow("%s, read and write", path) << QByteArray(path) << CopyMethod::ReadWrite;
        }
    }
    void sourceSizedZeroIsCopiedWhole()
    {
        QFETCH(QByteArray, source);
        QFETCH(CopyMethod, method);
        const struct stat st = statOf(source);
        const QByteArray content = readRawFile(source);
        if (!S_ISREG(st.st_mode) || st.st_size != 0 || content.isEmpty())
            QSKIP("no /proc file that reads as empty but has content");
        ScratchFolder dir;
        limitCopyMethods(method);
        // decodeName turns the raw path into the QString that copyFile takes.
        QCOMPARE(copyFile(QFile::decodeName(source), dir.folder() + "copy").number, 0);
        QCOMPARE(readRawFile(dir.raw("copy")), content);
    }

    // A file size limit makes the writes fail part way, as a full disk would.
    void failureWhileWritingKeepsOldDestination_data()
    {
        QTest::addColumn<CopyMethod>("method");
        QTest::newRow("copy range") << CopyMethod::CopyRange;
        QTest::newRow("read and write") << CopyMethod::ReadWrite;
    }
    void failureWhileWritingKeepsOldDestination()
    {
        QFETCH(CopyMethod, method);
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), sampleBytes(3 * MiB));
        writeRawFile(dir.raw("copy"), "old copy");
        limitCopyMethods(method);
        struct rlimit old;
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
        // SIGXFSZ is ignored so that a write past the 1 MiB size limit fails with EFBIG instead of
        // ending the process; the 3 MiB copy fails part way.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = rlim_t(MiB);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        // Limit and handler are put back right after the copy, before any check can return from
        // the slot.
        const RunError error = copyFile(dir.folder() + "source", dir.folder() + "copy");
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(error.number, int(EFBIG));
        QCOMPARE(readRawFile(dir.raw("copy")), QByteArray("old copy"));
        QCOMPARE(copierTemporariesIn(dir.path()), 0);
    }

    void longestNameIsCopied()
    {
        ScratchFolder dir;
        // 255 one-byte characters, the longest name that one byte per character allows within the
        // 255-byte limit.
        const QString name(255, QLatin1Char('n'));
        writeRawFile(dir.raw("source"), "x");
        QCOMPARE(copyFile(dir.folder() + "source", dir.folder() + name).number, 0);
        QCOMPARE(readRawFile(dir.raw(name.toLatin1())), QByteArray("x"));
    }

    void rawNamesRoundTrip()
    {
        ScratchFolder dir;
        // A newline and a control character must pass through as raw bytes; é takes two bytes in
        // UTF-8, so the name is read back with toUtf8.
        const QString name = QStringLiteral("line\nbreak \x19 café.txt");
        writeRawFile(dir.raw("source"), "x");
        QCOMPARE(copyFile(dir.folder() + "source", dir.folder() + name).number, 0);
        QCOMPARE(readRawFile(dir.raw(name.toUtf8())), QByteArray("x"));
    }

    // The 5 GiB source is sparse after its first 32 MiB, so it costs little disk; its size shows that sizes
    // are 64-bit, and the abort that at most one chunk was copied.
    void abortStopsAtOnceAndRemovesTemporary_data()
    {
        QTest::addColumn<CopyMethod>("method");
        QTest::addColumn<qint64>("maximumChunk");
        QTest::newRow("copy range") << CopyMethod::CopyRange << 8 * MiB;
        // The first progress report may not exceed one chunk of the method: 8 MiB for copy range,
        // 256 KiB for read and write.
        QTest::newRow("read and write") << CopyMethod::ReadWrite << 256 * 1024LL;
    }
    void abortStopsAtOnceAndRemovesTemporary()
    {
        QFETCH(CopyMethod, method);
        QFETCH(qint64, maximumChunk);
        ScratchFolder dir;
        const qint64 size = 5 * 1024 * MiB;
        writeRawFile(dir.raw("huge"), sampleBytes(32 * MiB)); // the holes after it are never copied
        // truncate extends the file to 5 GiB with a hole after the 32 MiB of data.
        QVERIFY(::truncate(dir.raw("huge").constData(), size) == 0);
        writeRawFile(dir.raw("copy"), "old copy");
        limitCopyMethods(method);
        std::atomic<bool> abort{false};
        int calls = 0;
        CopyControl control;
        control.abort = &abort;
        // The first progress call sets abort, so the copier must stop before a second chunk and
        // calls stays 1.
        control.progress = [&](qint64 done, qint64 total) {
            ++calls;
            QVERIFY(done > 0 && done <= maximumChunk);
            QCOMPARE(total, size);
            abort = true;
        };

        const RunError error = copyFile(dir.folder() + "huge", dir.folder() + "copy", control);
        // An abort gives ECANCELED and leaves the old copy whole.
        QCOMPARE(error.number, int(ECANCELED));
        QCOMPARE(calls, 1);
        QCOMPARE(readRawFile(dir.raw("copy")), QByteArray("old copy"));
        QCOMPARE(copierTemporariesIn(dir.path()), 0);
    }

    // Only the data of a sparse source is copied: its holes stay holes, whichever way the
    // bytes are moved, and the copy reads the same.
    void holesStayHoles_data()
    {
        QTest::addColumn<CopyMethod>("method");
        QTest::addColumn<bool>("endsInHole");
        for (const auto &[name, method] :
             {std::pair{"clone", CopyMethod::Clone}, std::pair{"copy range", CopyMethod::CopyRange},
              std::pair{"read and write", CopyMethod::ReadWrite}}) {
            QTest::addRow("%s, ending in a hole", name) << method << true;
            QTest::addRow("%s, ending in data", name) << method << false;
        }
    }
    void holesStayHoles()
    {
        QFETCH(CopyMethod, method);
        QFETCH(bool, endsInHole);
        ScratchFolder dir;
        const qint64 size = 16 * MiB;
        const QByteArray data = sampleBytes(4096);
        // The 16 MiB file holds 4 KiB of data at 4 MiB and another 4 KiB either at 8 MiB or in its
        // last 4 KiB. The rest is holes, and ftruncate sets the size even when the file ends in a
        // hole.
        const int fd = ::open(dir.raw("sparse").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::pwrite(fd, data.constData(), 4096, 4 * MiB), 4096);
        QCOMPARE(::pwrite(fd, data.constData(), 4096, endsInHole ? 8 * MiB : size - 4096), 4096);
        QCOMPARE(::ftruncate(fd, size), 0);
        ::close(fd);
        limitCopyMethods(method);
        qint64 lastDone = -1;
        CopyControl control;
        control.progress = [&](qint64 done, qint64 total) {
            QVERIFY(done > lastDone && done <= total);
            QCOMPARE(total, size);
            lastDone = done;
        };

        QCOMPARE(copyFile(dir.folder() + "sparse", dir.folder() + "copy", control).number, 0);
        // Progress still reaches the full size, holes counted.
        QCOMPARE(lastDone, size);
        const struct stat copy = statOf(dir.raw("copy"));
        QCOMPARE(qint64(copy.st_size), size);
        // st_blocks counts 512-byte units: 8 KiB of data must take at most 1 MiB on disk, far
        // below the 16 MiB a filled copy would.
        QVERIFY2(qint64(copy.st_blocks) * 512 <= MiB, qPrintable(QString::number(copy.st_blocks)));
        QVERIFY(readRawFile(dir.raw("copy")) == readRawFile(dir.raw("sparse")));
    }

    // A source written to while it is copied may leave its copy with old and new bytes side
    // by side: such a copy is never put in place, whichever way it would be. The copy is
    // made again, twice at most, from the source as it then is, and takes that time; a
    // source that never settles fails and leaves the old copy whole.
    void sourceChangedWhileCopied_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("destinationExists");
        for (const char *change : {"size", "bytes", "bytes, time put back"}) {
            // Only three changes go past the two re-copies allowed, so only those rows must fail.
            for (const int changes : {1, 2, 3}) {
                QTest::addRow("%s, %d times, new copy", change, changes)
                    << QString::fromLatin1(change) << changes << false;
                QTest::addRow("%s, %d times, over a copy", change, changes)
                    << QString::fromLatin1(change) << changes << true;
            }
        }
    }
    void sourceChangedWhileCopied()
    {
        QFETCH(QString, change);
        QFETCH(int, changes);
        QFETCH(bool, destinationExists);
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), sampleBytes(MiB));
        if (destinationExists)
            writeRawFile(dir.raw("copy"), "earlier copy");
        int made = 0;
        CopyControl control;
        control.destinationWasAbsent = !destinationExists;
        // At the end of each pass over the source, as a program that saves it in place would.
        control.progress = [&](qint64 done, qint64 total) {
            // Acts only on the final report of a pass, and only as many times as the row asks.
            if (done < total || made == changes)
                return;
            const QByteArray path = dir.raw("source");
            const struct stat before = statOf(path);
            const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            // Each change writes a different byte, 'a', then 'b', then 'c', so no change brings
            // back an earlier state.
            const char byte = char('a' + made++);
            // The size change appends one byte at the old end; the bytes change overwrites offset
            // 1000, inside the 1 MiB file.
            QCOMPARE(::pwrite(fd, &byte, 1, change == QLatin1String("size") ? before.st_size : 1000), 1);
            if (change == QLatin1String("bytes, time put back")) {
                // Putting the old access and modification times back leaves only the bytes to show
                // the change.
                const struct timespec times[2] = {before.st_atim, before.st_mtim};
                QCOMPARE(::futimens(fd, times), 0);
            }
            ::close(fd);
        };

        const RunError error = copyFile(dir.folder() + "source", dir.folder() + "copy", control);

        QCOMPARE(made, changes);
        if (changes < 3) {
            QCOMPARE(error.number, 0);
            QVERIFY(readRawFile(dir.raw("copy")) == readRawFile(dir.raw("source")));
            // The copy takes the source's time as it is after the last change.
            QCOMPARE(qint64(statOf(dir.raw("copy")).st_mtim.tv_nsec),
                     qint64(statOf(dir.raw("source")).st_mtim.tv_nsec));
            QCOMPARE(qint64(statOf(dir.raw("copy")).st_mtim.tv_sec),
                     qint64(statOf(dir.raw("source")).st_mtim.tv_sec));
        } else {
            QVERIFY(error.isError());
            QVERIFY2(error.description.contains(QStringLiteral("changed while it was copied")),
                     qPrintable(error.description));
            // A failed new copy leaves no file named copy; an earlier copy stays with its bytes.
            QCOMPARE(rawNamesIn(dir.path()).contains("copy"), destinationExists);
            if (destinationExists)
                QCOMPARE(readRawFile(dir.raw("copy")), QByteArray("earlier copy"));
        }
        QCOMPARE(copierTemporariesIn(dir.path()), 0);
    }

    void abortBeforeStartCopiesNothing()
    {
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), "x");
        // Set before the call, so the copier must create nothing and only the source remains.
        const std::atomic<bool> abort{true};
        CopyControl control;
        control.abort = &abort;
        QCOMPARE(copyFile(dir.folder() + "source", dir.folder() + "copy", control).number, int(ECANCELED));
        QCOMPARE(rawNamesIn(dir.path()), QList<QByteArray>{"source"});
    }

    void staleTemporariesAreRemoved()
    {
        ScratchFolder dir;
        // Of these, only the mixed-case twelve-character name and the all-digit one are removed.
        // Eleven characters, a trailing dash, no leading dot and an unrelated name all stay.
        for (const char *name :
             {".folvex-ABCDEFGHijk1.tmp", ".folvex-000000000000.tmp", ".folvex-ABCDEFGHIJK.tmp",
              ".folvex-ABCDEFGHIJK-.tmp", "folvex-ABCDEFGHIJKL.tmp", "notes.tmp"})
            writeRawFile(dir.raw(name), "x");
        // A folder with a matching name is not a file and stays.
        QVERIFY(::mkdir(dir.raw(".folvex-ZZZZZZZZZZZZ.tmp").constData(), 0755) == 0);

        // The result is the number removed, here 2.
        QCOMPARE(removeStaleTemporaries(dir.path()), 2);
        QList<QByteArray> left = rawNamesIn(dir.path());
        std::sort(left.begin(), left.end());
        QCOMPARE(left,
                 (QList<QByteArray>{".folvex-ABCDEFGHIJK-.tmp", ".folvex-ABCDEFGHIJK.tmp",
                                    ".folvex-ZZZZZZZZZZZZ.tmp", "folvex-ABCDEFGHIJKL.tmp", "notes.tmp"}));
        // A missing folder removes nothing and returns 0.
        QCOMPARE(removeStaleTemporaries(dir.folder() + "missing"), 0);
    }

    void temporaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("ours") << ".folvex-aB3dE6gH9jK1.tmp" << true;
        QTest::newRow("one letter short") << ".folvex-aB3dE6gH9jK.tmp" << false;
        QTest::newRow("one letter long") << ".folvex-aB3dE6gH9jK12.tmp" << false;
        QTest::newRow("not a letter") << ".folvex-aB3dE6gH9j_1.tmp" << false;
        QTest::newRow("not hidden") << "folvex-aB3dE6gH9jK12.tmp" << false;
        QTest::newRow("other ending") << ".folvex-aB3dE6gH9jK1.tmp2" << false;
        // é is a letter, but not an ASCII one, so the name does not match.
        QTest::newRow("non-ASCII letter") << ".folvex-aB3dE6gH9jKé.tmp" << false;
        QTest::newRow("plain file") << "report.doc" << false;
    }
    void temporaryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QCOMPARE(isCopierTemporaryName(name), expected);
    }

    void temporaryFilesHaveOurName()
    {
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), sampleBytes(1 * MiB));
        QList<QByteArray> seen;
        CopyControl control;
        // Each progress call records every name other than the source, catching the temporary
        // while it is still there.
        control.progress = [&](qint64, qint64) {
            for (const QByteArray &name : rawNamesIn(dir.path())) {
                if (name != "source" && !seen.contains(name))
                    seen.append(name);
            }
        };
        limitCopyMethods(CopyMethod::ReadWrite);
        QCOMPARE(copyFile(dir.folder() + "source", dir.folder() + "copy", control).number, 0);
        // Exactly one other name appears during the copy, and its raw bytes pass the copier's own
        // temporary-name check.
        QCOMPARE(seen.size(), 1);
        QVERIFY(isCopierTemporaryRawName(seen[0].constData(), std::size_t(seen[0].size())));
    }

    void flushNeverMakesAMissingFolder()
    {
        ScratchFolder dir;
        // A flush for a file in a missing folder returns 0 and does not create the folder.
        const DestinationFlush flush(dir.folder() + "unplugged/file");
        QCOMPARE(flush.flush().number, 0);
        QVERIFY(!QFile::exists(dir.folder() + "unplugged"));
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestFileCopier)
#include "test_filecopier.moc"
