/*
 * Checks the local socket a running instance listens on and through which a second start asks it
 * to come to the front. listen() opens the server at a path, the static askToShow() connects to
 * that path and sends the request, and the listener emits showRequested. Each test puts its socket
 * in its own QTemporaryDir, so no path is shared between tests or left behind.
 */
#include "instancebeacon.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The socket through which a second start of folvex brings the running one to the front.
class TestInstanceBeacon : public QObject
{
    Q_OBJECT
private slots:
    void secondStartAsksTheFirstToShow();
    void onlyTheUserMayConnect();
    void socketOfAnEndedInstanceIsReplaced();
    void nobodyListening();
    void otherTalkIsIgnored();
};

void TestInstanceBeacon::secondStartAsksTheFirstToShow()
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath(QStringLiteral("folvex.socket"));
    InstanceBeacon first;
    QVERIFY(first.listen(path));
    QSignalSpy shown(&first, &InstanceBeacon::showRequested);
    QVERIFY(InstanceBeacon::askToShow(path));
    QVERIFY(shown.wait(10000));
    // The beacon keeps listening after serving one request, so a second ask is also answered.
    QVERIFY(InstanceBeacon::askToShow(path));
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 10000);
}

void TestInstanceBeacon::onlyTheUserMayConnect()
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath(QStringLiteral("folvex.socket"));
    InstanceBeacon beacon;
    QVERIFY(beacon.listen(path));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The group and other permission bits are all clear, while the owner can still write to the
    // socket.
    QCOMPARE(QFileInfo(path).permissions() & others, QFile::Permissions());
    QVERIFY(QFileInfo(path).permissions() & QFile::WriteOwner);
}

void TestInstanceBeacon::socketOfAnEndedInstanceIsReplaced()
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath(QStringLiteral("folvex.socket"));
    {
        // A killed instance leaves its socket behind; this one is closed without tidying up.
        QFile leftover(path);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
    }
    InstanceBeacon beacon;
    // A plain file left at the path does not stop listen() from taking it.
    QVERIFY(beacon.listen(path));
    QSignalSpy shown(&beacon, &InstanceBeacon::showRequested);
    QVERIFY(InstanceBeacon::askToShow(path));
    QVERIFY(shown.wait(10000));
}

void TestInstanceBeacon::nobodyListening()
{
    QTemporaryDir runtime;
    QVERIFY(!InstanceBeacon::askToShow(runtime.filePath(QStringLiteral("folvex.socket"))));
    // An empty path fails both for asking and for listening.
    QVERIFY(!InstanceBeacon::askToShow(QString()));
    InstanceBeacon beacon;
    QVERIFY(!beacon.listen(QString()));
}

void TestInstanceBeacon::otherTalkIsIgnored()
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath(QStringLiteral("folvex.socket"));
    InstanceBeacon beacon;
    QVERIFY(beacon.listen(path));
    QSignalSpy shown(&beacon, &InstanceBeacon::showRequested);
    QLocalSocket stranger;
    stranger.connectToServer(path);
    QVERIFY(stranger.waitForConnected(10000));
    // A connection that sends something other than the show request is dropped, and no signal
    // fires.
    stranger.write("quit\n");
    QVERIFY(stranger.waitForBytesWritten(10000));
    // The beacon hangs up on it without acting.
    QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, 10000);
    QCOMPARE(shown.count(), 0);
}

QTEST_MAIN(TestInstanceBeacon)
#include "test_instancebeacon.moc"
