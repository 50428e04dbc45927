/*
 * Checks two ways of giving a name to an open file that has none: linkOpenFile and
 * linkOpenFileThroughProc. Each row makes an O_TMPFILE file, writes "new" into it and links it to
 * a target. The call's return value is compared straight with 0, EEXIST or ENOENT, and "taken.txt"
 * must keep "old" in every row. LinkWay wraps either function, so both can run from one table.
 */
#include "descriptor.h"
#include "handlelink.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using LinkWay = std::function<int(int, int, const char *)>;
// Registering the std::function type lets it serve as a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(LinkWay)

class TestHandleLink : public QObject
{
    Q_OBJECT

private slots:
    void linksOnlyToAFreeNameInAFolderThatIsThere_data();
    void linksOnlyToAFreeNameInAFolderThatIsThere();
};

namespace {

// A placeholder in place of an empty result lets a missing or unreadable file fail the comparison,
// instead of passing as empty content.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

void TestHandleLink::linksOnlyToAFreeNameInAFolderThatIsThere_data()
{
    QTest::addColumn<LinkWay>("link");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    const LinkWay itself = linkOpenFile;
    const LinkWay throughProc = linkOpenFileThroughProc;
    // Each way gets the same three rows, with its label in front of the row name so that failures
    // say which way broke.
    for (const auto &[way, label] :
         {std::pair{itself, "the handle itself"}, {throughProc, "through /proc"}}) {
        QTest::addRow("%s, free name", label) << way << QStringLiteral("new.txt") << 0;
        QTest::addRow("%s, name taken", label) << way << QStringLiteral("taken.txt") << EEXIST;
        QTest::addRow("%s, folder missing", label) << way << QStringLiteral("gone/new.txt") << ENOENT;
    }
}

// The copy of a new file is written without a name and linked once flushed: a name that
// is taken meanwhile must never be replaced, and the answer must tell why it failed.
void TestHandleLink::linksOnlyToAFreeNameInAFolderThatIsThere()
{
    QFETCH(LinkWay, link);
    QFETCH(QString, name);
    QFETCH(int, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile taken(dir.filePath(QStringLiteral("taken.txt")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("old");
    taken.close();

    // O_TMPFILE creates a file in the folder without any name in it; the open fails on file
    // systems that do not support this.
    const Descriptor unnamed(::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_WRONLY, 0600));
    QVERIFY2(unnamed.fd() >= 0, "the test folder's file system takes no unnamed files");
    QCOMPARE(::write(unnamed.fd(), "new", 3), ssize_t(3));

    const QString target = dir.filePath(name);
    // AT_FDCWD with an absolute target path means the current directory plays no part in where the
    // link lands.
    QCOMPARE(link(unnamed.fd(), AT_FDCWD, QFile::encodeName(target).constData()), expected);
    QCOMPARE(contentsOf(dir.filePath(QStringLiteral("taken.txt"))), QByteArray("old"));
    if (expected == 0)
        QCOMPARE(contentsOf(target), QByteArray("new"));
}

QTEST_GUILESS_MAIN(TestHandleLink)
#include "test_handlelink.moc"
