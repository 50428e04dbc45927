/*
 * Tests findRuntimeFolder, which picks the folder that holds a user's run locks. It tries the
 * environment's path first, then a folder under perUserRoot named by the uid, then a prefixed,
 * uid-named folder under sharedRoot that it may create or repair. It falls back to one under
 * home/.cache, and gives an empty string when nothing can be used. Each search row points
 * RuntimeFolderPlaces into a temporary tree, has make() lay out each candidate, and checks the
 * pick twice along with the mode it leaves. The other tests check that a failing search warns
 * nothing, that a look-only search creates and changes nothing, and that systemRuntimeFolderPlaces
 * takes only the runtime variable from the environment.
 */
#include "ordinaryuser.h"
#include "runtimefolder.h"
#include "skippedtests.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a row puts where before the search.
enum class Make {
    // Leaves the candidate path absent, so the search finds nothing there and moves on to the next
    // place.
    Nothing,
    OwnPrivate,    // a folder of the user's, 0700
    OwnOpen,       // a folder of the user's that others may write, 0777
    OwnGroupOpen,  // a folder of the user's that the group may write, 0770
    Link,          // a link to a private folder of the user's
    OthersFolder,  // a folder of another user's, 0777 (only root can make it)
    OthersPrivate, // a folder of another user's, 0700: only the owner tells it apart
    File,          // a plain file
};

// Reads the path's own permission bits through lstat, so a link reports itself and not its target;
// gives 0 when lstat fails, so a missing path never compares equal to 0700.
mode_t modeOf(const QString &path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// Lets Make serve as a QTest data column type, for addColumn<Make> and QFETCH.
Q_DECLARE_METATYPE(Make)

// The runtime folder holds the locks that allow one run per user, so every way a run
// starts must find the same one; and since the fallback lies in a folder everyone may
// write, one that someone else put there must never be taken.
class TestRuntimeFolder : public QObject
{
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void searchPrintsNothing();
    void lookingOnlyMakesNothing();
    void systemPlacesAreFixed();

private:
    // Static because it needs no test state; a failed QVERIFY inside it only returns from make, so
    // the caller must check QTest::currentTestFailed itself.
    static void make(Make what, const QString &path, const QString &elsewhere);
};

// Builds one candidate at path as the row asks. For Link the private folder is made at elsewhere
// and path points to it, so only its being a link can get it refused; the Others cases chown to
// AsOrdinaryUser::Nobody, which needs root, and rows using them set needsRoot.
void TestRuntimeFolder::make(Make what, const QString &path, const QString &elsewhere)
{
    const QByteArray name = QFile::encodeName(path);
    switch (what) {
    case Make::Nothing: return;
    case Make::OwnPrivate:
        QVERIFY(QDir().mkpath(path));
        QVERIFY(::chmod(name.constData(), 0700) == 0);
        return;
    case Make::OwnOpen:
        QVERIFY(QDir().mkpath(path));
        QVERIFY(::chmod(name.constData(), 0777) == 0);
        return;
    case Make::OwnGroupOpen:
        QVERIFY(QDir().mkpath(path));
        QVERIFY(::chmod(name.constData(), 0770) == 0);
        return;
    case Make::Link:
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0700) == 0);
        QVERIFY(::symlink(QFile::encodeName(elsewhere).constData(), name.constData()) == 0);
        return;
    case Make::OthersFolder:
        QVERIFY(QDir().mkpath(path));
        QVERIFY(::chmod(name.constData(), 0777) == 0);
        // Root may give the folder away, and its 0777 mode stays, so a check on mode alone cannot
        // tell this folder from OwnOpen.
        QVERIFY(::chown(name.constData(), AsOrdinaryUser::Nobody, AsOrdinaryUser::Nobody) == 0);
        return;
    // Same mode as OwnPrivate; only the owner differs, so a search that looked at mode alone would
    // accept it.
    case Make::OthersPrivate:
        QVERIFY(QDir().mkpath(path));
        QVERIFY(::chmod(name.constData(), 0700) == 0);
        QVERIFY(::chown(name.constData(), AsOrdinaryUser::Nobody, AsOrdinaryUser::Nobody) == 0);
        return;
    // Opening for writing creates an empty file; it is closed when file leaves scope.
    case Make::File: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        return;
    }
    }
}

// The rows run from the environment's path down to the shared place, showing what each kind of
// candidate makes the search do. For example, in the row for a variable naming a folder others may
// write, env is 0777, so it is skipped; the 0700 per-user folder comes next and is expected.
void TestRuntimeFolder::search_data()
{
    QTest::addColumn<QString>("environment"); // "" unset, "rel" a relative path, "env" the folder env
    QTest::addColumn<Make>("atEnvironment");
    QTest::addColumn<Make>("atPerUser");
    QTest::addColumn<Make>("atShared");
    QTest::addColumn<QString>("found"); // env, perUser, shared, home or "" for none
    // Rows that hand a folder to another user; search skips them unless the effective uid is 0.
    QTest::addColumn<bool>("needsRoot");

    QTest::newRow("the session's folder")
        << "env" << Make::OwnPrivate << Make::OwnPrivate << Make::Nothing << "env" << false;
    QTest::newRow("the session's folder through a link")
        << "env" << Make::Link << Make::OwnPrivate << Make::Nothing << "env" << false;
    QTest::newRow("cron: no variable, the session's folder is there")
        << "" << Make::Nothing << Make::OwnPrivate << Make::Nothing << "perUser" << false;
    QTest::newRow("a relative variable counts as none")
        << "rel" << Make::Nothing << Make::OwnPrivate << Make::Nothing << "perUser" << false;
    QTest::newRow("a variable naming a missing folder")
        << "env" << Make::Nothing << Make::OwnPrivate << Make::Nothing << "perUser" << false;
    QTest::newRow("a variable naming a folder others may write")
        << "env" << Make::OwnOpen << Make::OwnPrivate << Make::Nothing << "perUser" << false;
    QTest::newRow("a variable naming a folder the group may write")
        << "env" << Make::OwnGroupOpen << Make::OwnPrivate << Make::Nothing << "perUser" << false;
    QTest::newRow("a variable naming another user's folder (su)")
        << "env" << Make::OthersFolder << Make::OwnPrivate << Make::Nothing << "perUser" << true;
    QTest::newRow("a variable naming another user's private folder (su)")
        << "env" << Make::OthersPrivate << Make::OwnPrivate << Make::Nothing << "perUser" << true;
    // Nothing exists anywhere, yet "shared" is expected, and search then requires 0700, so the
    // search itself creates the shared folder privately.
    QTest::newRow("no session: a private folder is made")
        << "" << Make::Nothing << Make::Nothing << Make::Nothing << "shared" << false;
    QTest::newRow("a per-user link is never taken")
        << "" << Make::Nothing << Make::Link << Make::Nothing << "shared" << false;
    // A per-user folder with an open mode is passed over, while the same mode at the shared place
    // is closed back to 0700 and kept (rows below).
    QTest::newRow("a per-user folder others may write is not taken")
        << "" << Make::Nothing << Make::OwnOpen << Make::Nothing << "shared" << false;
    QTest::newRow("a per-user folder the group may write is not taken")
        << "" << Make::Nothing << Make::OwnGroupOpen << Make::Nothing << "shared" << false;
    QTest::newRow("another user's private per-user folder is not taken")
        << "" << Make::Nothing << Make::OthersPrivate << Make::Nothing << "shared" << true;
    QTest::newRow("the private folder made before is taken again")
        << "" << Make::Nothing << Make::Nothing << Make::OwnPrivate << "shared" << false;
    QTest::newRow("the private folder opened up is closed again")
        << "" << Make::Nothing << Make::Nothing << Make::OwnOpen << "shared" << false;
    // A link or a file in the shared place sends the search on to home; the shared entry is left
    // as it was.
    QTest::newRow("a link where the private folder belongs is refused")
        << "" << Make::Nothing << Make::Nothing << Make::Link << "home" << false;
    QTest::newRow("a file where the private folder belongs is refused")
        << "" << Make::Nothing << Make::Nothing << Make::File << "home" << false;
    QTest::newRow("the private folder opened to the group is closed again")
        << "" << Make::Nothing << Make::Nothing << Make::OwnGroupOpen << "shared" << false;
    // Here the check after the search also requires the folder to keep its 0777 mode.
    QTest::newRow("another user's folder where the private one belongs is refused")
        << "" << Make::Nothing << Make::Nothing << Make::OthersFolder << "home" << true;
    QTest::newRow("another user's private folder where ours belongs is refused")
        << "" << Make::Nothing << Make::Nothing << Make::OthersPrivate << "home" << true;
}

// Fetches the row, builds the places under a fresh temporary folder, lays out the three candidates
// and compares the search result with the path that the found column names.
void TestRuntimeFolder::search()
{
    QFETCH(QString, environment);
    QFETCH(Make, atEnvironment);
    QFETCH(Make, atPerUser);
    QFETCH(Make, atShared);
    QFETCH(QString, found);
    QFETCH(bool, needsRoot);
    // The effective uid is checked because chown to another user needs root.
    if (needsRoot && ::geteuid() != 0)
        QSKIP("needs root to make a folder that belongs to another user");

    QTemporaryDir dir;
    const QString root = dir.path();
    // The uid asked about is the one the per-user and shared names carry, so the candidates built
    // below match what the search looks for.
    const uid_t user = ::geteuid();
    const QString uid = QString::number(user);
    RuntimeFolderPlaces places;
    places.perUserRoot = root + QStringLiteral("/run-user");
    places.sharedRoot = root + QStringLiteral("/tmp");
    places.home = root + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(places.perUserRoot));
    QVERIFY(QDir().mkpath(places.sharedRoot));
    QVERIFY(QDir().mkpath(places.home));
    const QString env = root + QStringLiteral("/session");
    // "env" gives an absolute path, "rel" the relative "session", and anything else an empty
    // string for an unset variable.
    places.fromEnvironment = environment == QLatin1String("env")   ? env
                             : environment == QLatin1String("rel") ? QStringLiteral("session")
                                                                   : QString();
    // With uid 1000, perUser is root/run-user/1000, and shared and home are prefixed names ending
    // in -1000; home's .cache is never made here, so a "home" pick means the search made it.
    const QString perUser = places.perUserRoot + QLatin1Char('/') + uid;
    const QString shared = places.sharedRoot + QStringLiteral("/folvex-") + uid;
    const QString home = places.home + QStringLiteral("/.cache/folvex-") + uid;
    make(atEnvironment, env, root + QStringLiteral("/elsewhere-env"));
    make(atPerUser, perUser, root + QStringLiteral("/elsewhere-user"));
    make(atShared, shared, root + QStringLiteral("/elsewhere-shared"));
    // A failed QVERIFY in make only left make, so stop before searching a half-built tree.
    if (QTest::currentTestFailed())
        return;

    const QMap<QString, QString> folders{
        {"env", env}, {"perUser", perUser}, {"shared", shared}, {"home", home}};
    // An empty or unknown name maps to an empty QString, the search's answer when no folder can be
    // used.
    const QString expected = folders.value(found);
    QCOMPARE(findRuntimeFolder(places, user), expected);
    // Twice the same: a second process finds what the first one made.
    QCOMPARE(findRuntimeFolder(places, user), expected);
    // Only the folders the search creates or repairs must be 0700; env and perUser belong to the
    // system and are taken as they are.
    if (found == QLatin1String("shared") || found == QLatin1String("home"))
        QCOMPARE(modeOf(expected), mode_t(0700));
    if (atShared == Make::OthersFolder)
        QCOMPARE(modeOf(shared), mode_t(0777)); // not ours to change
}

// Every place is unusable: both roots are missing, and home lies below a plain file, so nothing
// can be made there. failOnWarning with a pattern matching anything turns any warning during the
// search into a failure.
void TestRuntimeFolder::searchPrintsNothing()
{
    QTemporaryDir dir;
    RuntimeFolderPlaces places;
    places.perUserRoot = dir.path() + QStringLiteral("/missing");
    places.sharedRoot = dir.path() + QStringLiteral("/missing");
    places.home = dir.path() + QStringLiteral("/missing-home/file");
    // Creates a plain file where home's parent folder should be, so nothing can be created below
    // it.
    QFile(dir.path() + QStringLiteral("/missing-home")).open(QIODevice::WriteOnly);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QCOMPARE(findRuntimeFolder(places, ::geteuid()), QString());
}

// A false third argument makes the search only look. The listing before and after proves that a
// look creates no folder, and the later steps show that a look finds the folder a full search
// made.
void TestRuntimeFolder::lookingOnlyMakesNothing()
{
    QTemporaryDir dir;
    const uid_t user = ::geteuid();
    RuntimeFolderPlaces places;
    places.perUserRoot = dir.path() + QStringLiteral("/run-user");
    places.sharedRoot = dir.path() + QStringLiteral("/tmp");
    places.home = dir.path() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(places.sharedRoot));
    QVERIFY(QDir().mkpath(places.home));
    // Lists every entry below the temporary folder, hidden ones included and recursively, so any
    // folder or file the look creates shows up as a difference.
    const auto everything = [&dir] {
        QStringList entries;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.append(it.next());
        return entries;
    };
    const QStringList before = everything();
    QCOMPARE(findRuntimeFolder(places, user, false), QString());
    QCOMPARE(everything(), before);

    const QString made = findRuntimeFolder(places, user);
    // The shared place is chosen because fromEnvironment is left unset and perUserRoot was never
    // created.
    QCOMPARE(made, places.sharedRoot + QStringLiteral("/folvex-") + QString::number(user));
    QCOMPARE(findRuntimeFolder(places, user, false), made);
    // Open to others' eyes, not their writes: a look takes it as it is, and changes nothing.
    QVERIFY(::chmod(QFile::encodeName(made).constData(), 0755) == 0);
    QCOMPARE(findRuntimeFolder(places, user, false), made);
    QCOMPARE(modeOf(made), mode_t(0755));
}

// The shared folder is /tmp also where $TMPDIR differs: a desktop session and cron may
// well set it differently.
void TestRuntimeFolder::systemPlacesAreFixed()
{
    // Takes the variable's set state and value now and returns a lambda that puts them back,
    // unsetting it when it was unset before.
    const auto restorer = [](const char *name) {
        const bool wasSet = qEnvironmentVariableIsSet(name);
        const QByteArray old = qgetenv(name);
        return [=] { wasSet ? qputenv(name, old) : qunsetenv(name); };
    };
    const auto restoreRuntime = restorer("XDG_RUNTIME_DIR");
    const auto restoreTemporary = restorer("TMPDIR");
    // TMPDIR is pointed elsewhere to show that sharedRoot stays /tmp regardless.
    qputenv("XDG_RUNTIME_DIR", "/somewhere");
    qputenv("TMPDIR", "/var/tmp");
    const RuntimeFolderPlaces places = systemRuntimeFolderPlaces();
    qunsetenv("XDG_RUNTIME_DIR");
    const RuntimeFolderPlaces unset = systemRuntimeFolderPlaces();
    // Restored before any QCOMPARE, since a failing comparison returns at once and would leave the
    // changed environment to later tests.
    restoreRuntime();
    restoreTemporary();
    QCOMPARE(places.fromEnvironment, QStringLiteral("/somewhere"));
    QCOMPARE(places.perUserRoot, QStringLiteral("/run/user"));
    QCOMPARE(places.sharedRoot, QStringLiteral("/tmp"));
    QCOMPARE(unset.fromEnvironment, QString());
}

FOLVEX_TEST_GUILESS_MAIN(TestRuntimeFolder)
#include "test_runtimefolder.moc"
