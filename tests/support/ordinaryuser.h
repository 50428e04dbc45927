#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Acts as an ordinary user for the life of the object. Root reads and writes every file
// whatever its permission bits, so a test of what a user may not do acts as "nobody"
// there (the effective ids only: root takes them back at the end). An ordinary user
// already is one, and nothing changes.
class AsOrdinaryUser
{
public:
    static constexpr uid_t Nobody = 65534;

    AsOrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        m_switched = ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0;
    }
    ~AsOrdinaryUser()
    {
        if (m_switched && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot return to root");
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

    // Whether the scope acts as an ordinary user (false only when root could not switch).
    bool acting() const { return ::geteuid() != 0; }

    // The user the scope acts as: nobody for root, the user itself otherwise.
    static uid_t user() { return ::geteuid() == 0 ? Nobody : ::geteuid(); }

    // Before the scope: lets that user reach path (search permission on each folder from
    // below root down to it) and, with own, own it. Nothing for an ordinary user.
    static bool open(const QString &root, const QString &path, bool own)
    {
        if (::geteuid() != 0)
            return true;
        for (QString folder = path; folder.startsWith(root) && folder.size() > root.size();
             folder = folder.left(folder.lastIndexOf(QLatin1Char('/')))) {
            if (!addSearch(folder))
                return false;
        }
        if (!addSearch(root))
            return false;
        return !own || ::chown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0;
    }

private:
    static bool addSearch(const QString &folder)
    {
        struct stat st {
        };
        const QByteArray name = QFile::encodeName(folder);
        if (::stat(name.constData(), &st) != 0)
            return false;
        return !S_ISDIR(st.st_mode) || ::chmod(name.constData(), (st.st_mode & 07777) | 0011) == 0;
    }

    bool m_switched = false;
};
