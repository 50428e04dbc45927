/*
 * Tests listFolderFiles, which fills a list with the regular files of a folder and sets each
 * file's name, size and hidden flag. Each test builds its entries in a ScratchFolder. It creates
 * them by raw byte path, so that names can hold control characters or bytes that are not valid
 * UTF-8. namesOf turns a listing into its names, so the order can be checked in one comparison.
 * findByName looks up one entry by name. The failure cases check the error number that comes back
 * and show that the output list ends up empty.
 */
#include "folderlisting.h"
#include "nativepaths.h"
#include "rawfiles.h"

#include <QTest>

namespace {

// Keeps the listing's order, so a QCOMPARE against a QStringList checks both which names are there
// and how they are sorted.
QStringList namesOf(const QList<ListedFile> &files)
{
    QStringList names;
    for (const ListedFile &file : files)
        names.append(file.name);
    return names;
}

// Returns a pointer into the given list, so it is only valid while that list is unchanged. It
// returns nullptr when no entry has the name.
const ListedFile *findByName(const QList<ListedFile> &files, const QString &name)
{
    for (const ListedFile &file : files) {
        if (file.name == name)
            return &file;
    }
    return nullptr;
}

} // namespace

class TestFolderListing : public QObject
{
    Q_OBJECT

private slots:
    // Only regular files and links that end at a regular file are listed. The folder, fifo,
    // socket, broken link, link to a folder, self-looping link, link to a pipe and the file named
    // like a copy in progress are all left out. A dot-file is listed and flagged hidden.
    void listsRegularFilesAndLinksToThemOnly()
    {
        ScratchFolder dir;
        const QString folder = dir.folder();
        writeRawFile(dir.raw("a.txt"), "abc");
        writeRawFile(dir.raw(".hidden"), "x");
        QVERIFY(::mkdir(dir.raw("sub").constData(), 0755) == 0);
        makeFifo(dir.raw("pipe"));
        makeSocketNode(dir.raw("sock"));
        QVERIFY(::symlink("a.txt", dir.raw("link").constData()) == 0);
        QVERIFY(::symlink("nowhere", dir.raw("broken").constData()) == 0);
        QVERIFY(::symlink("sub", dir.raw("folderlink").constData()) == 0);
        QVERIFY(::symlink("loop", dir.raw("loop").constData()) == 0);
        QVERIFY(::symlink("pipe", dir.raw("pipelink").constData()) == 0);
        // A name of this form, with its content of half a copy, must not show up as a file of the
        // folder.
        writeRawFile(dir.raw(".folvex-ABCDEFGHijk1.tmp"), "half a copy");

        QList<ListedFile> files;
        QVERIFY(!listFolderFiles(folder, files).isError());
        // Three of the twelve entries remain, and they are sorted with ".hidden" first.
        QCOMPARE(namesOf(files), (QStringList{".hidden", "a.txt", "link"}));
        QVERIFY(files[0].hidden);
        QVERIFY(!files[1].hidden);
        QCOMPARE(files[0].size, 1);
        QCOMPARE(files[1].size, 3);
        QCOMPARE(files[2].size, 3); // the size of the file the link leads to
    }

    // dir.path() gives the folder without its trailing '/', unlike dir.folder(). The listing must
    // find the same file either way.
    void folderPathWithoutSeparator()
    {
        ScratchFolder dir;
        writeRawFile(dir.raw("a"), "1");
        QList<ListedFile> files;
        QVERIFY(!listFolderFiles(dir.path(), files).isError());
        QCOMPARE(namesOf(files), QStringList{"a"});
    }

    void sortedByNameIgnoringCase()
    {
        ScratchFolder dir;
        for (const char *name : {"b", "A", "a10", "B", "_x", "a", "a9", "Zeta", "alpha"})
            writeRawFile(dir.raw(name), "");
        QList<ListedFile> files;
        QVERIFY(!listFolderFiles(dir.folder(), files).isError());
        // Case is ignored first, so "_x" comes before letters, and "A" and "a" sit next to each
        // other with the upper case first. Digits compare as characters, so "a10" comes before
        // "a9".
        QCOMPARE(namesOf(files), (QStringList{"_x", "A", "a", "a10", "a9", "alpha", "B", "b", "Zeta"}));
    }

    void strangeNames()
    {
        ScratchFolder dir;
        writeRawFile(dir.raw("line\nbreak.txt"), "1");
        // \x19 is a control character; like the newline above, it must come back as part of the
        // name and not split it.
        writeRawFile(dir.raw("field\x19separator.txt"), "22");
        writeRawFile(dir.raw("caf\xc3\xa9.txt"), "333");
        writeRawFile(dir.raw("bad\xff.txt"), "4444");
        // \xc3 opens a two-byte UTF-8 sequence, but '.' follows it, so the sequence is cut short
        // and invalid.
        writeRawFile(dir.raw("half\xc3.txt"), "55555");
        // 255 bytes is the longest name that common Linux file systems allow.
        const QByteArray longName(255, 'n');
        writeRawFile(dir.raw(longName), "666666");

        QList<ListedFile> files;
        QVERIFY(!listFolderFiles(dir.path(), files).isError());
        // All six names are listed, even the ones that are not valid UTF-8.
        QCOMPARE(files.size(), 6);
        for (const QString &valid :
             {QStringLiteral("line\nbreak.txt"), QStringLiteral("field\x19separator.txt"),
              QStringLiteral("café.txt"), QString::fromLatin1(longName)}) {
            const ListedFile *file = findByName(files, valid);
            QVERIFY2(file, qPrintable(valid));
            QVERIFY(!holdsUndecodableBytes(file->name));
        }
        // A name that is not valid UTF-8 keeps its bytes, and so its file can be found again.
        for (const auto &[raw, size] :
             {std::pair{QByteArray("bad\xff.txt"), 4}, std::pair{QByteArray("half\xc3.txt"), 5}}) {
            // The name is looked up through pathFromNative of the raw bytes, which is the same
            // text the listing produced for it.
            const ListedFile *file = findByName(files, pathFromNative(raw));
            QVERIFY2(file, raw.constData());
            QVERIFY(holdsUndecodableBytes(file->name));
            // Encoding the listed name back gives the exact bytes on disk, so the file can be
            // opened again by that name.
            QCOMPARE(nativePath(file->name), raw);
            QCOMPARE(file->size, size);
        }
        QCOMPARE(findByName(files, QString::fromLatin1(longName))->size, 6);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("relativeFolder");
        QTest::addColumn<int>("expected");
        // A missing folder, a missing parent and a plain file given as a folder all report the
        // same error number, 76.
        QTest::newRow("missing folder") << "missing/" << 76;
        QTest::newRow("missing parent") << "missing/deeper/" << 76;
        QTest::newRow("a file, not a folder") << "file/" << 76;
        // An empty folder is no error: number 0 and an empty list.
        QTest::newRow("empty folder") << "empty/" << 0;
    }
    void failures()
    {
        QFETCH(QString, relativeFolder);
        QFETCH(int, expected);
        ScratchFolder dir;
        writeRawFile(dir.raw("file"), "x");
        QVERIFY(::mkdir(dir.raw("empty").constData(), 0755) == 0);
        // The list starts with a stale entry, so the test can show that listing clears it even
        // when it fails.
        QList<ListedFile> files{ListedFile{.name = QStringLiteral("stale"), .size = 0, .modified = {1, 0}}};
        const RunError error = listFolderFiles(dir.folder() + relativeFolder, files);
        QCOMPARE(error.number, expected);
        QVERIFY(files.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFolderListing)
#include "test_folderlisting.moc"
