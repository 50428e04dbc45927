#include "runpriority.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The kernel's interface to I/O priorities has no wrapper in the C library.
constexpr int IoprioWhoProcess = 1;
constexpr int IoprioClassShift = 13;
constexpr int IoprioLevelMask = (1 << IoprioClassShift) - 1;

QString systemError(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// The nice value is the 19th field of a thread's stat line; the name in parentheses before
// it may hold spaces, so the fields are counted from its closing parenthesis.
bool readNice(pid_t processId, pid_t threadId, int &nice)
{
    QFile stat(QStringLiteral("/proc/%1/task/%2/stat").arg(processId).arg(threadId));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return false;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // Field 3 (the state) is the first after the name; field 19 is the 17th after it.
    constexpr int NiceAfterName = 16;
    if (fields.size() <= NiceAfterName)
        return false;
    bool ok = false;
    nice = fields.at(NiceAfterName).toInt(&ok);
    return ok;
}

} // namespace

QString lowerThisThreadsPriority()
{
    const pid_t self = pid_t(syscall(SYS_gettid));
    const int idle = IdleIoClass << IoprioClassShift;
    if (syscall(SYS_ioprio_set, IoprioWhoProcess, self, idle) != 0)
        return systemError("ioprio_set");
    // Raising one's own nice value needs no privilege.
    if (setpriority(PRIO_PROCESS, id_t(self), LowestNice) != 0)
        return systemError("setpriority");
    return {};
}

ThreadPriority threadPriority(pid_t processId, pid_t threadId)
{
    ThreadPriority priority;
    const long io = syscall(SYS_ioprio_get, IoprioWhoProcess, threadId);
    if (io < 0 || !readNice(processId, threadId, priority.nice))
        return priority;
    priority.ioClass = int(io >> IoprioClassShift);
    priority.ioLevel = int(io & IoprioLevelMask);
    priority.known = true;
    return priority;
}

QString lowPriorityRefusedText(const QString &refusal)
{
    return QStringLiteral("The run keeps its normal priority: ") + refusal;
}
