/*
 * Tests copyFile with its CopyControl settings, and the listing that fills in sizes later. With
 * control.replaced set, the files that copies replace are handed to a ReplacedFiles; its finish,
 * and the end of its life, must let every file handle go. With destinationWasAbsent set, the copy
 * must show no other name while it is written, and it must keep the source's mode and times.
 * Whatever stands at the name anyway is handled as usual, and an aborted copy leaves nothing
 * behind. openHandles counts this process's descriptors, so each stage can be compared with the
 * count taken before the copies.
 */
#include "filecopier.h"
#include "folderlisting.h"
#include "rawfiles.h"
#include "testseams.h"

#include <QDir>
#include <QTest>

#include <atomic>

namespace {

// Counts the entries of /proc/self/fd; comparing it with an earlier count shows whether any
// descriptor was left open.
int openHandles()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

// The copier's handing over of replaced files, and the listing that leaves sizes for later.
class TestReplacedFiles : public QObject
{
    Q_OBJECT

private slots:
    void replacedFilesAreLetGoAfterFinish_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        // More than are ever kept waiting at once, so the copies wait for the closer.
        QTest::newRow("three hundred") << 300;
    }
    void replacedFilesAreLetGoAfterFinish()
    {
        QFETCH(int, count);
        ScratchFolder source;
        ScratchFolder destination;
        for (int i = 0; i < count; ++i) {
            const QByteArray name = "f" + QByteArray::number(i);
            writeRawFile(source.raw(name), "new " + name);
            writeRawFile(destination.raw(name), "old");
        }
        // Counted after all files are written, so that only handles opened by the copier itself
        // can change the number.
        const int before = openHandles();
        {
            // The block limits the ReplacedFiles' lifetime, so the check after the block can show
            // that destroying it releases the handle of the copy made after finish.
            ReplacedFiles replaced;
            CopyControl control;
            control.replaced = &replaced;
            for (int i = 0; i < count; ++i) {
                const QString name = QStringLiteral("f%1").arg(i);
                QVERIFY(!copyFile(source.folder() + name, destination.folder() + name, control).isError());
            }
            replaced.finish();
            // After finish, every replaced file of the loop has been let go, and the count is back
            // to where it started.
            QCOMPARE(openHandles(), before);
            // A closer can start again after finish.
            writeRawFile(destination.raw("again"), "old");
            writeRawFile(source.raw("again"), "again");
            QVERIFY(!copyFile(source.folder() + QStringLiteral("again"),
                              destination.folder() + QStringLiteral("again"), control)
                         .isError());
        }
        // Handles from the copy made after finish are gone too, once the ReplacedFiles has been
        // destroyed.
        QCOMPARE(openHandles(), before);
        for (int i = 0; i < count; ++i) {
            const QByteArray name = "f" + QByteArray::number(i);
            QCOMPARE(readRawFile(destination.raw(name)), "new " + name);
        }
        QCOMPARE(readRawFile(destination.raw("again")), QByteArray("again"));
    }

    void replacedLinkIsLetGoNotItsTarget()
    {
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), "new");
        writeRawFile(dir.raw("target"), "target");
        QVERIFY(::symlink("target", dir.raw("link").constData()) == 0);
        ReplacedFiles replaced;
        CopyControl control;
        control.replaced = &replaced;
        QVERIFY(
            !copyFile(dir.folder() + QStringLiteral("source"), dir.folder() + QStringLiteral("link"), control)
                 .isError());
        replaced.finish();
        struct stat st;
        // lstat looks at the name itself, not at what it leads to: the link has become a regular
        // file with the new content, and its old target is unchanged.
        QVERIFY(::lstat(dir.raw("link").constData(), &st) == 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(readRawFile(dir.raw("link")), QByteArray("new"));
        QCOMPARE(readRawFile(dir.raw("target")), QByteArray("target"));
    }

    void absentDestinationIsWrittenWithoutATemporaryName()
    {
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), sampleBytes(300000));
        QVERIFY(::chmod(dir.raw("source").constData(), 0640) == 0);
        // times[0] is the access time and times[1] the modification time, with nanoseconds, so the
        // copy's time must match to the nanosecond.
        const struct timespec times[2] = {{1000000000, 0}, {1234567890, 123456789}};
        QVERIFY(::utimensat(AT_FDCWD, dir.raw("source").constData(), times, 0) == 0);
        QStringList seen;
        CopyControl control;
        control.destinationWasAbsent = true;
        // Every progress call records what the folder shows, hidden names included, while the copy
        // is being written.
        control.progress = [&](qint64, qint64) {
            seen += QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        };
        QVERIFY(
            !copyFile(dir.folder() + QStringLiteral("source"), dir.folder() + QStringLiteral("copy"), control)
                 .isError());
        seen.removeDuplicates();
        // Only "source" was ever seen, so no temporary name, and not even "copy", was visible
        // while the data was written.
        QCOMPARE(seen, QStringList{QStringLiteral("source")});
        QCOMPARE(readRawFile(dir.raw("copy")), sampleBytes(300000));
        struct stat st;
        QVERIFY(::stat(dir.raw("copy").constData(), &st) == 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, and drops the
        // bits for the file type.
        QCOMPARE(int(st.st_mode & 07777), 0640);
        QCOMPARE(qint64(st.st_mtim.tv_sec), qint64(1234567890));
        QCOMPARE(qint64(st.st_mtim.tv_nsec), qint64(123456789));
    }

    // What stands at the name after all is treated as it always is.
    void destinationThatAppearedIsTreatedAsEver_data()
    {
        QTest::addColumn<QByteArray>("standing");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QByteArray>("afterwards");
        // The hint that the destination was absent does not change the outcome. A file there is
        // replaced (0, content "new"), a read-only file gives error 75 and keeps "old", and a
        // folder gives 75 as well. A link or a broken link is replaced as a name, and its target
        // keeps "target".
        QTest::newRow("a file") << QByteArray("file") << 0 << QByteArray("new");
        QTest::newRow("a read-only file") << QByteArray("read-only") << 75 << QByteArray("old");
        QTest::newRow("a folder") << QByteArray("folder") << 75 << QByteArray();
        QTest::newRow("a link") << QByteArray("link") << 0 << QByteArray("new");
        QTest::newRow("a broken link") << QByteArray("broken link") << 0 << QByteArray("new");
    }
    void destinationThatAppearedIsTreatedAsEver()
    {
        QFETCH(QByteArray, standing);
        QFETCH(int, expected);
        QFETCH(QByteArray, afterwards);
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), "new");
        writeRawFile(dir.raw("target"), "target");
        const QByteArray copy = dir.raw("copy");
        if (standing == "file" || standing == "read-only")
            writeRawFile(copy, "old");
        if (standing == "read-only")
            QVERIFY(::chmod(copy.constData(), 0444) == 0);
        if (standing == "folder")
            QVERIFY(::mkdir(copy.constData(), 0755) == 0);
        if (standing == "link")
            QVERIFY(::symlink("target", copy.constData()) == 0);
        if (standing == "broken link")
            QVERIFY(::symlink("nowhere", copy.constData()) == 0);
        CopyControl control;
        control.destinationWasAbsent = true;
        QCOMPARE(
            copyFile(dir.folder() + QStringLiteral("source"), dir.folder() + QStringLiteral("copy"), control)
                .number,
            expected);
        // An empty expected value skips the read; this is the folder row, where there is no file
        // content to compare.
        if (!afterwards.isEmpty())
            QCOMPARE(readRawFile(copy), afterwards);
        QCOMPARE(readRawFile(dir.raw("target")), QByteArray("target"));
        const QStringList left =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Exactly the three names are left: no temporary file remains, whatever the outcome.
        QCOMPARE(left, (QStringList{"copy", "source", "target"}));
    }

    void absentDestinationInMissingFolder()
    {
        ScratchFolder dir;
        writeRawFile(dir.raw("source"), "new");
        CopyControl control;
        control.destinationWasAbsent = true;
        // A missing destination folder gives error 76, and the copy does not create the folder.
        QCOMPARE(copyFile(dir.folder() + QStringLiteral("source"), dir.folder() + QStringLiteral("gone/copy"),
                          control)
                     .number,
                 76);
        QVERIFY(!QFile::exists(dir.folder() + QStringLiteral("gone")));
    }

    void abortedCopyToAbsentDestinationLeavesNothing()
    {
        ScratchFolder dir;
        // 3 << 20 is 3 MiB, copied with plain reads and writes so that progress is reported and
        // the abort flag it sets is seen during the copy.
        writeRawFile(dir.raw("source"), sampleBytes(3 << 20));
        std::atomic<bool> abort{false};
        CopyControl control;
        control.destinationWasAbsent = true;
        control.abort = &abort;
        control.progress = [&](qint64, qint64) { abort = true; };
        limitCopyMethods(CopyMethod::ReadWrite);
        const RunError error =
            copyFile(dir.folder() + QStringLiteral("source"), dir.folder() + QStringLiteral("copy"), control);
        // The limit is set back to CopyMethod::Clone before any check that could end the test
        // early, so a failure here does not leave the limit in place for later tests.
        limitCopyMethods(CopyMethod::Clone);
        QVERIFY(error.isError());
        // Only the source is left after the abort: no partial copy and no temporary file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"source"});
    }

    void unsizedListingIsSizedLater()
    {
        ScratchFolder dir;
        writeRawFile(dir.raw("a.txt"), "abc");
        writeRawFile(dir.raw(".hidden"), "x");
        writeRawFile(dir.raw("gone"), "12345");
        QVERIFY(::symlink("a.txt", dir.raw("link").constData()) == 0);
        QVERIFY(::symlink("nowhere", dir.raw("broken").constData()) == 0);
        QVERIFY(::mkdir(dir.raw("sub").constData(), 0755) == 0);

        QList<ListedFile> files;
        // The unsized listing leaves a regular file's size at -1, but it follows a link to see
        // what it leads to, and so knows that target's size. The broken link and the folder stay
        // out, as in the sized listing.
        QVERIFY(!listFolderFilesUnsized(dir.folder(), files).isError());
        QStringList names;
        for (const ListedFile &file : files)
            names.append(file.name);
        QCOMPARE(names, (QStringList{".hidden", "a.txt", "gone", "link"}));
        QCOMPARE(files[0].size, -1);
        QCOMPARE(files[1].size, -1);
        QCOMPARE(files[3].size, 3); // a link is looked at while listing
        QVERIFY(files[0].hidden);

        // "gone" is deleted between listing and sizing: it keeps its place in the list and is
        // given size 0.
        QVERIFY(::unlink(dir.raw("gone").constData()) == 0);
        sizeListedFiles(dir.folder(), files);
        QCOMPARE(files[0].size, 1);
        QCOMPARE(files[1].size, 3);
        QCOMPARE(files[2].size, 0);
        QCOMPARE(files[3].size, 3);

        QList<ListedFile> sized;
        QVERIFY(!listFolderFiles(dir.folder(), sized).isError());
        // A fresh sized listing leaves the deleted file out, so three of the four names remain.
        QCOMPARE(sized.size(), 3);
    }

    void unsizedListingOfMissingFolder()
    {
        ScratchFolder dir;
        QList<ListedFile> files;
        // A missing folder gives the same error 76 as the sized listing, and the list stays empty.
        QCOMPARE(listFolderFilesUnsized(dir.folder() + QStringLiteral("missing/"), files).number, 76);
        QVERIFY(files.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReplacedFiles)
#include "test_replacedfiles.moc"
