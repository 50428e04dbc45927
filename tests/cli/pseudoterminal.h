#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// A pseudo-terminal whose slave side stands in for some standard streams of a child
// process, so that the child believes a person sits at a terminal.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal()
    {
        for (const int fd : {m_master, m_slave}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isOpen() const { return m_master >= 0 && m_slave >= 0; }

    // The child's streams fds (STDIN_FILENO, STDERR_FILENO, ...) become the terminal.
    void attach(QProcess &process, const QList<int> &fds) const
    {
        const int slave = m_slave;
        process.setChildProcessModifier([slave, fds] {
            for (const int fd : fds)
                ::dup2(slave, fd);
        });
    }

    // Types text, as a person would.
    bool type(const QByteArray &text) const
    {
        return ::write(m_master, text.constData(), size_t(text.size())) == text.size();
    }

    // Reads what the child wrote until text appears; false after timeoutMs without it.
    bool waitFor(const QString &text, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_seen.contains(text)) {
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0)
                return false;
            pollfd ready{m_master, POLLIN, 0};
            if (::poll(&ready, 1, int(qMin<qint64>(left, 100))) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                m_seen += QString::fromUtf8(buffer, int(n));
        }
        return true;
    }

    const QString &seen() const { return m_seen; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_seen;
};
