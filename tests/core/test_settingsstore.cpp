/*
 * Tests the settings store. It reads a SettingsRecord from a missing, well-formed or malformed
 * file, turning stored texts into bools and 32-bit ints and falling back to defaults for texts
 * that do not convert. It writes values back as plain texts in a [General] section, keeping lines
 * it did not write, and covers the clsReg calls that work on the same store. Every test starts
 * from a TempConfig, and reads and writes go to its settingsFile(). The last tests check that a
 * failed or refused save leaves the existing file byte for byte, even when that file exists but
 * cannot be read.
 */
#include "clsreg.h"
#include "ordinaryuser.h"
#include "runerror.h"
#include "settingsrecord.h"
#include "settingsstore.h"
#include "tempconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void emptyStoreGivesDefaults();
    void storedTextsConvert_data();
    void storedTextsConvert();
    void unconvertibleTextsGiveDefaults_data();
    void unconvertibleTextsGiveDefaults();
    void savedFormsAreTexts();
    void emptyValueIsNotTheDefault();
    void typedValuesReadAsDefault_data();
    void typedValuesReadAsDefault();
    void stringsSurviveTheRoundTrip_data();
    void stringsSurviveTheRoundTrip();
    void foreignLinesAreKept();
    void deleteValue();
    void failedSaveKeepsTheOldFile();
    void unreadableFileIsNeverSavedOver_data();
    void unreadableFileIsNeverSavedOver();
};

// The record is given non-default values first, so each default seen afterwards proves the read
// replaced it: enabled true becomes false, recursiveMinutes 3 becomes 15.
void TestSettingsStore::emptyStoreGivesDefaults()
{
    TempConfig config;
    SettingsRecord record;
    record.enabled = true;
    record.timing.recursiveMinutes = 3;
    readAdvancedSettings(record);
    // With nothing stored, the specified hour and minute come from the time passed in (17 and 42),
    // while the day is 0.
    readRemainingSettings(record, QDateTime(QDate(2026, 5, 4), QTime(17, 42, 9)));
    QCOMPARE(record.enabled, false);
    QCOMPARE(record.timing.recursive, true);
    QCOMPARE(record.timing.recursiveMinutes, 15);
    QCOMPARE(record.timing.specified.day, 0);
    QCOMPARE(record.timing.specified.hour, 17);
    QCOMPARE(record.timing.specified.minute, 42);
    QVERIFY(record.warnDestinationNotFound && record.warnDestinationFull && record.warnSourceNotFound);
    QCOMPARE(record.advanced.startWithWindows, true);
    QCOMPARE(record.advanced.showSplash, false);
    QCOMPARE(record.advanced.quickSync, false);
    QCOMPARE(record.advanced.eventLog.enabled, false);
    QCOMPARE(record.advanced.eventLog.fileName, QString());
    QVERIFY(!QFile::exists(config.settingsFile())); // reading never writes
    // Options added later leave the program as it was until chosen.
    QCOMPARE(record.advanced.lowPriority, false);
    QCOMPARE(record.advanced.holdOnBattery, false);
    QCOMPARE(record.advanced.quietSeconds, 60);
    QCOMPARE(record.timing.onDriveConnected, false);
}

// Each row pairs stored texts for advquis and timrecm with the bool and int they must read as: any
// non-zero number is true, the words are matched in any case, surrounding spaces and double quotes
// are dropped, and the int32 extremes are kept.
void TestSettingsStore::storedTextsConvert_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("quickSync");
    QTest::addColumn<int>("minutes");

    QTest::newRow("one") << QByteArray("advquis=1\ntimrecm=30") << true << 30;
    QTest::newRow("minus one") << QByteArray("advquis=-1\ntimrecm=-5") << true << -5;
    QTest::newRow("five") << QByteArray("advquis=5\ntimrecm=0") << true << 0;
    QTest::newRow("True word") << QByteArray("advquis=True\ntimrecm=2147483647") << true << 2147483647;
    QTest::newRow("false word any case") << QByteArray("advquis=fALSE\ntimrecm= 7 ") << false << 7;
    // Written as a long long and cast, because -2147483648 as an int literal is unary minus
    // applied to a value too large for int.
    QTest::newRow("zero") << QByteArray("advquis=0\ntimrecm=-2147483648") << false << int(-2147483648LL);
    QTest::newRow("quoted") << QByteArray("advquis=\"1\"\ntimrecm=\"45\"") << true << 45;
}

void TestSettingsStore::storedTextsConvert()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, quickSync);
    QFETCH(int, minutes);
    TempConfig config;
    config.writeFile(config.settingsFile(), "[General]\n" + line + "\n");
    SettingsRecord record;
    readAdvancedSettings(record);
    readRemainingSettings(record, QDateTime::currentDateTime());
    QCOMPARE(record.advanced.quickSync, quickSync);
    QCOMPARE(record.timing.recursiveMinutes, minutes);
}

// Texts that do not convert give the defaults, 15 for timrecm and true for ward404: letters,
// values beyond int32 (not truncated), a fraction (not rounded), empty values and lines that are
// not key=value at all.
void TestSettingsStore::unconvertibleTextsGiveDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("letters") << QByteArray("[General]\ntimrecm=abc\nward404=maybe\n");
    QTest::newRow("beyond 32 bits") << QByteArray("[General]\ntimrecm=99999999999\nward404=\n");
    QTest::newRow("below 32 bits") << QByteArray("[General]\ntimrecm=-99999999999\nward404=yes\n");
    QTest::newRow("fraction") << QByteArray("[General]\ntimrecm=1.5\nward404=@Variant(\\0\\0\\0\\x1\\x1)\n");
    QTest::newRow("empty") << QByteArray("[General]\ntimrecm=\nward404=\n");
    QTest::newRow("garbage lines") << QByteArray("\x01\x02garbage\n[General\n=x\ntimrecm\n");
    // QByteArrayLiteral keeps the bytes after the embedded NUL, which a QByteArray built from a
    // plain C string would cut off.
    QTest::newRow("binary noise") << QByteArrayLiteral("\xff\xfe\x00\x01timrecm=\xff\n");
}

void TestSettingsStore::unconvertibleTextsGiveDefaults()
{
    QFETCH(QByteArray, content);
    TempConfig config;
    config.writeFile(config.settingsFile(), content);
    SettingsRecord record;
    // Set to false so that the expected true can only come from the default.
    record.warnDestinationNotFound = false;
    readRemainingSettings(record, QDateTime::currentDateTime());
    QCOMPARE(record.timing.recursiveMinutes, 15);
    QCOMPARE(record.warnDestinationNotFound, true);
}

// Bools are saved as 0 and 1, ints in decimal, and strings unquoted even when they hold spaces.
// Saving the first key again changes its one line in place, and getSetting returns the stored
// text, or the default for a key that is absent.
void TestSettingsStore::savedFormsAreTexts()
{
    TempConfig config;
    QCOMPARE(saveSetting("folvexe", true), 0);
    QCOMPARE(saveSetting("wardful", false), 0);
    QCOMPARE(saveSetting("timrecm", qint32(15)), 0);
    QCOMPARE(saveSetting("timspeh", qint32(-3)), 0);
    QCOMPARE(saveSetting("advevfi", QString("/var/log/folvex events.log")), 0);
    QCOMPARE(saveSetting("folvexe", false), 0); // rewriting keeps one value

    const QByteArray text = TempConfig::readFile(config.settingsFile());
    QCOMPARE(text, QByteArray("[General]\nfolvexe=0\nwardful=0\ntimrecm=15\ntimspeh=-3\n"
                              "advevfi=/var/log/folvex events.log\n"));
    QCOMPARE(getSetting("timrecm", "99"), QString("15"));
    QCOMPARE(getSetting("missing", "dflt"), QString("dflt"));
}

// A key that is present with an empty value reads as "", not as the default: only a missing key
// gives the default.
void TestSettingsStore::emptyValueIsNotTheDefault()
{
    TempConfig config;
    config.writeFile(config.settingsFile(), "[General]\nadvevfi=\n");
    QCOMPARE(getSetting("advevfi", "fallback"), QString(""));
}

// Typed and list forms are not taken as plain texts, so each one reads as the default given to
// getSetting.
void TestSettingsStore::typedValuesReadAsDefault_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("typed integer") << QByteArray("@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1e)");
    QTest::newRow("list") << QByteArray("30, 40");
    QTest::newRow("byte array") << QByteArray("@ByteArray(30)");
}

void TestSettingsStore::typedValuesReadAsDefault()
{
    QFETCH(QByteArray, stored);
    TempConfig config;
    config.writeFile(config.settingsFile(), "[General]\ntimrecm=" + stored + "\n");
    QCOMPARE(getSetting("timrecm", "15"), QString("15"));
}

// Values with characters that matter in this format: spaces at either end, comma, quotes,
// backslash, ';', '=', a leading '@', non-ASCII text, control characters and the empty string must
// all come back unchanged.
void TestSettingsStore::stringsSurviveTheRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("spaces and comma") << " /home/a b/log, old.txt ";
    QTest::newRow("quotes and backslash") << "C:\\logs\\\"x\".log";
    QTest::newRow("semicolon and equals") << "/tmp/a;b=c";
    QTest::newRow("at sign first") << "@home/log";
    QTest::newRow("unicode") << QString::fromUtf8("/home/zoë/журнал.log");
    QTest::newRow("control characters") << "a\tb\nc";
    // Hex-digit characters follow the control characters directly, so an escape written for a
    // control character must end before them for the value to come back the same.
    QTest::newRow("control characters before hex digits")
        << QString("a") + QChar(0x01) + "1b" + QChar(0x1f) + "fF9";
    QTest::newRow("empty") << "";
}

void TestSettingsStore::stringsSurviveTheRoundTrip()
{
    QFETCH(QString, value);
    TempConfig config;
    QCOMPARE(saveSetting("advevfi", value), 0);
    QCOMPARE(getSetting("advevfi", "default"), value);
}

// The comment line, the blank line and the other section stay as they were; the changed value is
// rewritten where it stood, and the new key is added at the end of [General], before the blank
// line.
void TestSettingsStore::foreignLinesAreKept()
{
    TempConfig config;
    config.writeFile(config.settingsFile(), "; written by hand\n[General]\ntimrecm=20\n\n[Other]\nkey=v\n");
    QCOMPARE(saveSetting("timrecm", qint32(25)), 0);
    QCOMPARE(saveSetting("folvexe", true), 0);
    QCOMPARE(TempConfig::readFile(config.settingsFile()),
             QByteArray("; written by hand\n[General]\ntimrecm=25\nfolvexe=1\n\n[Other]\nkey=v\n"));
}

// Deleting a value returns 0 and makes getString give the default. Deleting it again, or deleting
// under a key path that was never written, gives clsReg::ERROR_FILE_NOT_FOUND.
void TestSettingsStore::deleteValue()
{
    TempConfig config;
    const clsReg reg;
    const QString key = "Software\\Harbelin\\Folvex";
    QCOMPARE(reg.setString(clsReg::HKEY_CURRENT_USER, key, "advevfi", "x"), 0);
    QCOMPARE(reg.deleteValue(clsReg::HKEY_CURRENT_USER, key, "advevfi"), 0);
    QCOMPARE(reg.getString(clsReg::HKEY_CURRENT_USER, key, "advevfi", "gone"), QString("gone"));
    QCOMPARE(reg.deleteValue(clsReg::HKEY_CURRENT_USER, key, "advevfi"), int(clsReg::ERROR_FILE_NOT_FOUND));
    QCOMPARE(reg.deleteValue(clsReg::HKEY_CURRENT_USER, "Software\\Nobody\\Nothing", "v"),
             int(clsReg::ERROR_FILE_NOT_FOUND));
}

void TestSettingsStore::failedSaveKeepsTheOldFile()
{
    TempConfig config;
    QCOMPARE(saveSetting("timrecm", qint32(20)), 0);
    const QByteArray before = TempConfig::readFile(config.settingsFile());
    // A file where the folder of the set file should be makes every write below it fail.
    const QString blocked = config.configHome() + "/Harbelin/Folvex";
    config.writeFile(blocked, "not a folder");
    const clsReg reg;
    // The subkey's store cannot be made below the blocking file, so setString must fail, and the
    // settings file written before must be left byte for byte.
    QVERIFY(reg.setString(clsReg::HKEY_CURRENT_USER, "Software\\Harbelin\\Folvex\\Sub", "v", "x") != 0);
    QCOMPARE(TempConfig::readFile(config.settingsFile()), before);
}

// A settings file that exists but cannot be read must not be taken for an empty one: a
// save would then replace it by a file of the one value saved.
void TestSettingsStore::unreadableFileIsNeverSavedOver_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::newRow("save a value") << false;
    QTest::newRow("delete a value") << true;
}

// The ordinary user may write the settings folder but not read the file. Saving or deleting must
// then fail with PermissionDenied instead of writing a file with one value. Reading gives the
// default, and the folder must still hold only the original file, with no temporary file left
// behind.
void TestSettingsStore::unreadableFileIsNeverSavedOver()
{
    QFETCH(bool, deleting);
    TempConfig config;
    QCOMPARE(saveSetting("timrecm", qint32(20)), 0);
    QCOMPARE(saveSetting("advquis", true), 0);
    QCOMPARE(saveSetting("advevfi", QString("/home/me/folvex.log")), 0);
    const QString file = config.settingsFile();
    const QByteArray before = TempConfig::readFile(file);
    // The user may write the folder (so a save could replace the file), not read the file.
    QVERIFY(AsOrdinaryUser::open(config.root(), QFileInfo(file).path(), true));
    // Owner write only, so the open for reading inside the block fails even though a save could
    // still reach the file.
    QVERIFY(QFile::setPermissions(file, QFile::WriteOwner));

    const clsReg reg;
    int result = 0;
    QString read;
    {
        // The scope bounds the time spent as AsOrdinaryUser, so the checks and the restoring of
        // permissions below run outside it.
        AsOrdinaryUser user;
        QVERIFY(user.acting());
        QVERIFY(!QFile(file).open(QIODevice::ReadOnly));
        result = deleting ? reg.deleteValue(clsReg::HKEY_CURRENT_USER, settingsKeyPath(), "timrecm")
                          : saveSetting("folvexe", true);
        read = getSetting("timrecm", "15");
    }
    // Read permission is restored before the comparisons, both because readFile needs it and so
    // that an early return from a failed QCOMPARE does not leave the file unreadable.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(result, int(ErrorNumber::PermissionDenied));
    QCOMPARE(read, QString("15")); // reading still gives the default
    QCOMPARE(TempConfig::readFile(file), before);
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Folvex.conf"});
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settingsstore.moc"
