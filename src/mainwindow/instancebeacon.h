#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// How a second start of folvex reaches the one that runs: the running instance listens on a
// local socket beside its instance lock, and a start by the user that finds the lock taken
// asks it to show its main window before ending.
class InstanceBeacon : public QObject
{
    Q_OBJECT
public:
    explicit InstanceBeacon(QObject *parent = nullptr);

    // Listens at path; only the user may connect. A socket left there by an instance that
    // ended is replaced: the name belongs to whoever holds the instance lock.
    bool listen(const QString &path);
    // Asks the instance listening at path to show its window; false when none answered.
    static bool askToShow(const QString &path);
    // The socket's place: the runtime folder of the locks; empty when there is none.
    static QString socketPath();

signals:
    void showRequested();

private:
    void onNewConnection();

    QLocalServer m_server;
};
