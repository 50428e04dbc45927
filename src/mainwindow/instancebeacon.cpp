/*
 * Lets a second start reach the running instance through a QLocalServer. The running instance
 * listens at socketPath(). A new start calls askToShow, which connects, writes the one request
 * line and hangs up. The listener emits showRequested only when that exact line is what arrives
 * first.
 */
#include "instancebeacon.h"

#include "paths.h"

#include <QLocalSocket>

namespace {
const QByteArray ShowRequest("show\n");
// A running instance answers at once; one that does not within this time is stuck.
constexpr int ConnectTimeoutMs = 3000;
} // namespace

InstanceBeacon::InstanceBeacon(QObject *parent) : QObject(parent)
{
    // UserAccessOption limits who may connect to the current user.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceBeacon::onNewConnection);
}

bool InstanceBeacon::listen(const QString &path)
{
    if (path.isEmpty())
        return false;
    // A socket file left behind by an instance that ended would make listen fail, so it is removed
    // first.
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

bool InstanceBeacon::askToShow(const QString &path)
{
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    // Connecting and writing each wait up to 3000 ms; when nobody answers in time, the result is
    // false.
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    socket.write(ShowRequest);
    const bool sent = socket.waitForBytesWritten(ConnectTimeoutMs);
    // A true result only means the bytes were written, not that the window was shown.
    socket.disconnectFromServer();
    return sent;
}

QString InstanceBeacon::socketPath()
{
    const QString folder = runtimeFolder();
    // With no runtime folder the path is empty, and then listen and askToShow both return false.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/folvex.socket");
}

void InstanceBeacon::onNewConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        // Each connection deletes its socket once it disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Anything but the one request is ignored; the caller hangs up after it.
            if (socket->bytesAvailable() < ShowRequest.size())
                return;
            // readyRead may bring part of the request, so the handler waits until the request's
            // full length has arrived. It then reads exactly that many bytes and hangs up whether
            // or not they match.
            if (socket->read(ShowRequest.size()) == ShowRequest)
                emit showRequested();
            socket->disconnectFromServer();
        });
    }
}
