/*
 * Tests that saveFileSafely writes through symbolic links, alone or in chains, with absolute or
 * relative text. Every link must stay a link with its text unchanged, the data must land in the
 * file at the end of the chain with its private mode, and no stray file may be left beside it.
 * Each row lays out folders and links in a TempConfig root, where "@" in a link's target stands
 * for that root. A second test runs the program's own writers, saveSetting, saveSyncSets and the
 * autostart setters, with their file replaced by a relative link into a dotfiles folder, and
 * checks that the link survives and that no message box was shown.
 */
#include "autostart.h"
#include "runerror.h"
#include "safesave.h"
#include "scriptedmessageboxes.h"
#include "settingsstore.h"
#include "syncset.h"
#include "tempconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A link's own text, as it was written (not resolved).
QString linkText(const QString &path)
{
    char buffer[PATH_MAX];
    // readlink writes no terminating NUL, so the returned length bounds the bytes taken; a failure
    // (-1) gives an empty QString.
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(buffer, length));
}

// Same lstat-based reading as in the runtime folder test, so a link reports its own bits and a
// missing path reads as 0.
mode_t permissionBits(const QString &path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Creates the link's folder first and ignores that result, since a missing folder still shows up
// as a failed symlink; relative targets are kept as given and resolve from the link's own folder.
bool makeLink(const QString &target, const QString &at)
{
    QDir().mkpath(QFileInfo(at).path());
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
}

// "name=target" pairs, as the rows give them.
using Links = QStringList;

} // namespace

// Files kept as symbolic links (a dotfile manager's way) stay links when saved: the save
// goes to the file at the end of the chain, as safely as any other.
class TestSafeSave : public QObject
{
    Q_OBJECT

private slots:
    void saveThroughLinks_data();
    void saveThroughLinks();
    void programFilesKeptAsLinksStayLinks_data();
    void programFilesKeptAsLinksStayLinks();
};

void TestSafeSave::saveThroughLinks_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<Links>("links");
    QTest::addColumn<QString>("saveAt");
    QTest::addColumn<QString>("written"); // empty when the save must fail
    // The number saveFileSafely must report: 0 on success, ErrorNumber::PathNotFound when the
    // chain ends in a missing folder, and the system's ELOOP for a loop.
    QTest::addColumn<int>("error");

    // "@/real/file.conf" becomes root/real/file.conf, an absolute target.
    QTest::newRow("absolute link") << QStringList{"real"} << Links{"cfg/file.conf=@/real/file.conf"}
                                   << "cfg/file.conf"
                                   << "real/file.conf" << 0;
    QTest::newRow("relative link") << QStringList{"real"} << Links{"cfg/file.conf=../real/file.conf"}
                                   << "cfg/file.conf"
                                   << "real/file.conf" << 0;
    // file.conf resolves through second.conf in the same folder to the absolute real/file.conf;
    // both links must survive.
    QTest::newRow("chain of links") << QStringList{"real"}
                                    << Links{"cfg/file.conf=second.conf", "cfg/second.conf=@/real/file.conf"}
                                    << "cfg/file.conf"
                                    << "real/file.conf" << 0;
    // Reached through a linked folder, "../" of the link means the folder above the one
    // that really holds it, not above the link's name in the path.
    QTest::newRow("relative link in a linked folder")
        << QStringList{"deep/a/b"} << Links{"alias=@/deep/a/b", "deep/a/b/file.conf=../file.conf"}
        << "alias/file.conf"
        << "deep/a/file.conf" << 0;
    // The target does not exist yet, so replacing stays false below: no old file is written, and
    // the save creates new.conf through the link.
    QTest::newRow("link to a file still to be made")
        << QStringList{"real"} << Links{"cfg/file.conf=../real/new.conf"} << "cfg/file.conf"
        << "real/new.conf" << 0;
    // written is empty, so the test checks that the failed save did not create the missing folder.
    QTest::newRow("link into a missing folder")
        << QStringList{} << Links{"cfg/file.conf=../missing/file.conf"} << "cfg/file.conf" << QString()
        << int(ErrorNumber::PathNotFound);
    // a points to b and b to a, so resolution can never end.
    QTest::newRow("links in a loop") << QStringList{} << Links{"cfg/a=b", "cfg/b=a"} << "cfg/a" << QString()
                                     << int(ELOOP);
}

void TestSafeSave::saveThroughLinks()
{
    QFETCH(QStringList, folders);
    QFETCH(Links, links);
    QFETCH(QString, saveAt);
    QFETCH(QString, written);
    QFETCH(int, error);
    TempConfig config;
    const QString root = config.root() + QLatin1Char('/');
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(root + folder));
    // The file kept at the end of the links is private; the links themselves read 0777.
    const bool replacing = written.endsWith(QLatin1String("file.conf"));
    if (replacing) {
        config.writeFile(root + written, "old");
        QVERIFY(QFile::setPermissions(root + written, QFile::ReadOwner | QFile::WriteOwner));
    }
    QStringList texts;
    for (const QString &link : links) {
        // The text after '=' is the target; '@' becomes the root without a trailing slash, so
        // "@/real" reads root/real, and the text is kept to compare after the save.
        QString target = link.section(QLatin1Char('='), 1);
        target.replace(QLatin1Char('@'), config.root());
        texts.append(target);
        QVERIFY(makeLink(target, root + link.section(QLatin1Char('='), 0, 0)));
    }

    QCOMPARE(saveFileSafely(root + saveAt, "new").number, error);

    // Every link must still be a link with its exact text, so a save that replaced a link by a
    // plain file, or rewrote its text, fails here.
    for (qsizetype i = 0; i < links.size(); ++i) {
        const QString at = root + links[i].section(QLatin1Char('='), 0, 0);
        QVERIFY2(QFileInfo(at).isSymLink(), qPrintable(at));
        QCOMPARE(linkText(at), texts[i]);
    }
    if (!written.isEmpty()) {
        QCOMPARE(TempConfig::readFile(root + written), QByteArray("new"));
        if (replacing)
            QCOMPARE(permissionBits(root + written), mode_t(0600));
        // The target's folder must hold only the written file, hidden files included, so no
        // temporary file may be left next to it.
        QCOMPARE(QDir(QFileInfo(root + written).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(written).fileName()});
    } else {
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("missing")));
    }
}

void TestSafeSave::programFilesKeptAsLinksStayLinks_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("settings") << "settings";
    QTest::newRow("set file") << "set file";
    QTest::newRow("autostart entry") << "autostart";
}

// Replaces each writer's file by a relative link to a file under dotfiles, the way a dotfile
// manager keeps it. The writer must update the kept file and leave the link, and
// ScriptedMessageBoxes must record no box.
void TestSafeSave::programFilesKeptAsLinksStayLinks()
{
    QFETCH(QString, which);
    TempConfig config;
    ScriptedMessageBoxes boxes;
    const QString path = which == QLatin1String("settings")   ? config.settingsFile()
                         : which == QLatin1String("set file") ? config.setFile()
                                                              : autostartEntryPath();
    const QString kept =
        config.writeFile(QStringLiteral("dotfiles/") + QFileInfo(path).fileName(), "[General]\ntimrecm=20\n");
    // The target is made relative to the link's own folder, so it stays valid only while the link
    // itself stays in place.
    const QString target = QDir(QFileInfo(path).path()).relativeFilePath(kept);
    QVERIFY(makeLink(target, path));

    if (which == QLatin1String("settings")) {
        QCOMPARE(saveSetting(QStringLiteral("folvexe"), true), 0);
        // The new key is added after the existing one, which shows the save read the linked file's
        // content instead of starting a new file.
        QCOMPARE(TempConfig::readFile(kept), QByteArray("[General]\ntimrecm=20\nfolvexe=1\n"));
    } else if (which == QLatin1String("set file")) {
        SyncSet set;
        set.id = 1;
        set.source = QStringLiteral("/a/");
        set.destination = QStringLiteral("/b/");
        QCOMPARE(saveSyncSets({set}), 0);
        QVERIFY(TempConfig::readFile(kept).startsWith("1\x19/a/\x19/b/\x19"));
        // No sets left: the kept file goes, the link stays for the next save.
        QCOMPARE(saveSyncSets({}), 0);
        QVERIFY(!QFile::exists(kept));
        QVERIFY(QFileInfo(path).isSymLink());
        QList<SyncSet> loaded;
        QCOMPARE(loadSyncSets(loaded), 53);
        QCOMPARE(saveSyncSets({set}), 0);
        QVERIFY(TempConfig::readFile(kept).startsWith("1\x19/a/\x19/b/\x19"));
    } else {
        // The entry is enabled while the executable path is set, then the path is cleared. The
        // kept file must still hold the text for that path, so clearing the path did not rewrite
        // the entry.
        setAutostartExecutable(QStringLiteral("/opt/folvex/folvex"));
        setStartWithWindows(true);
        setAutostartExecutable(QString());
        QCOMPARE(TempConfig::readFile(kept), autostartEntryText(QStringLiteral("/opt/folvex/folvex")));
    }
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(linkText(path), target);
    QVERIFY(boxes.shown().isEmpty());
}

QTEST_GUILESS_MAIN(TestSafeSave)
#include "test_safesave.moc"
