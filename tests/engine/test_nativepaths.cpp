/*
 * Checks that path text and the raw bytes of system calls convert both ways without loss. Each
 * data row gives raw bytes, the text displayedPath should show, and whether the bytes hold
 * anything that is not UTF-8. The test converts with pathFromNative and back with nativePath and
 * NativeName, and it compares the display and the flag. A full sweep of byte pairs and an ordinary
 * Unicode text then check that no byte is lost or changed and that valid text stays plain UTF-8.
 */
#include "nativepaths.h"

#include <QTest>

// Paths turn into the bytes of the system calls and back without losing any byte.
class TestNativePaths : public QObject
{
    Q_OBJECT

private slots:
    void bytesComeBackWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");    // the text to show
        QTest::addColumn<bool>("undecodable"); // the bytes hold something that is not UTF-8
        QTest::newRow("ASCII") << QByteArray("/data/report.txt") << QStringLiteral("/data/report.txt")
                               << false;
        QTest::newRow("UTF-8, two bytes")
            << QByteArray("/d/caf\xc3\xa9") << QStringLiteral("/d/café") << false;
        QTest::newRow("UTF-8, three bytes")
            << QByteArray("/d/\xe2\x82\xac.txt") << QStringLiteral("/d/€.txt") << false;
        QTest::newRow("UTF-8, four bytes")
            << QByteArray("/d/\xf0\x9f\x93\x84") << QString::fromUtf8("/d/\xf0\x9f\x93\x84") << false;
        QTest::newRow("Latin-1 byte")
            << QByteArray("/d/caf\xe9.txt") << QStringLiteral("/d/caf\uFFFD.txt") << true;
        QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << QStringLiteral("a\uFFFDz") << true;
        // A three-byte sequence missing its last byte shows one U+FFFD for each of the two bytes
        // that are left, not one for the whole sequence.
        QTest::newRow("sequence cut short")
            << QByteArray("a\xe2\x82") << QStringLiteral("a\uFFFD\uFFFD") << true;
        // C0 AF is an overlong form of '/'. It is rejected byte by byte, so it can never pass for
        // a separator.
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf") << QStringLiteral("a\uFFFD\uFFFD") << true;
        QTest::newRow("encoded surrogate")
            << QByteArray("a\xed\xb2\x80") << QStringLiteral("a\uFFFD\uFFFD\uFFFD") << true;
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD") << true;
        QTest::newRow("0xFF") << QByteArray("\xff") << QStringLiteral("\uFFFD") << true;
        QTest::newRow("valid after invalid")
            << QByteArray("\xff\xc3\xa9") << QStringLiteral("\uFFFDé") << true;
        QTest::newRow("longest name") << QByteArray(255, 'n') << QString(255, QLatin1Char('n')) << false;
        // 300 bytes is longer than a single file name may be, yet the conversion still keeps every
        // byte, since it sets no length limit.
        QTest::newRow("longer than a name")
            << QByteArray(300, 'n') << QString(300, QLatin1Char('n')) << false;
        QTest::newRow("ASCII, then one byte more")
            << QByteArray(200, 'n') + "\xc3\xa9" << QString(200, QLatin1Char('n')) + QStringLiteral("é")
            << false;
        // The bytes of a character whose low surrogate lies in the escapes' range.
        QTest::newRow("U+10080") << QByteArray("\xf0\x90\x82\x80") << QString::fromUcs4(U"\U00010080")
                                 << false;
    }
    void bytesComeBackWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(bool, undecodable);
        const QString text = pathFromNative(bytes);
        QCOMPARE(nativePath(text), bytes);
        // QByteArray built from the char pointer reads up to the first NUL, which matches here
        // because no row holds a zero byte.
        QCOMPARE(QByteArray(NativeName(text).get()), bytes);
        QCOMPARE(displayedPath(text), shown);
        QCOMPARE(holdsUndecodableBytes(text), undecodable);
        // For valid input, the converted text is exactly the UTF-8 decoding, so any escaping
        // touches undecodable bytes only.
        if (!undecodable)
            QCOMPARE(text, QString::fromUtf8(bytes));
    }

    // Every byte after any other, alone and within text: none is lost or changed.
    void everyPairOfBytesComesBack()
    {
        // Bytes run from 1 to 255, because a NUL cannot be part of a file name and would end the C
        // string. That gives 255 × 255 = 65025 cases.
        for (int first = 1; first < 256; ++first) {
            for (int second = 1; second < 256; ++second) {
                // The pair sits between "x" and a valid "é", so any invalid pair is checked right
                // next to valid multi-byte text.
                const QByteArray bytes = QByteArray("x") + char(first) + char(second) + "\xc3\xa9";
                const QByteArray back = nativePath(pathFromNative(bytes));
                // QFAIL names the failing pair; one QCOMPARE per case would say only that two byte
                // arrays differ.
                if (back != bytes)
                    QFAIL(qPrintable(QStringLiteral("lost: %1 %2").arg(first).arg(second)));
            }
        }
    }

    // Texts that no file name gave keep their text as UTF-8 does.
    void ordinaryTextIsUtf8()
    {
        const QString text = QStringLiteral("Übersicht – 2026 ✓.txt");
        // Ordinary text converts to its UTF-8 bytes and back unchanged, so it needs no escaping
        // either way.
        QCOMPARE(nativePath(text), text.toUtf8());
        QCOMPARE(pathFromNative(text.toUtf8()), text);
    }
};

QTEST_GUILESS_MAIN(TestNativePaths)
#include "test_nativepaths.moc"
