/*
 * Builds RunError values in two ways. One starts from the program's own error numbers, with a
 * fixed description and an optional detail in parentheses. The other starts from an errno value,
 * maps it onto those numbers where one fits, and describes it with the system's strerror text and
 * an optional path.
 */
#include "runerror.h"

#include <cerrno>
#include <cstring>

namespace {

QString knownDescription(int number)
{
    switch (number) {
    case ErrorNumber::SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case ErrorNumber::TypeMismatch: return QStringLiteral("Type mismatch");
    case ErrorNumber::BadFileName: return QStringLiteral("Bad file name or number");
    case ErrorNumber::FileNotFound: return QStringLiteral("File not found");
    case ErrorNumber::DeviceIo: return QStringLiteral("Device I/O error");
    case ErrorNumber::DiskFull: return QStringLiteral("Disk full");
    case ErrorNumber::PermissionDenied: return QStringLiteral("Permission denied");
    case ErrorNumber::PathFileAccess: return QStringLiteral("Path/File access error");
    case ErrorNumber::PathNotFound: return QStringLiteral("Path not found");
    // Any number without its own text, including an errno value passed through unmapped, gets this
    // generic description.
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

int numberForErrno(int err)
{
    switch (err) {
    case ENOENT: return ErrorNumber::FileNotFound;
    case ENOTDIR: return ErrorNumber::PathNotFound;
    case EACCES:
    case EPERM: return ErrorNumber::PermissionDenied;
    case ENOSPC:
    case EDQUOT: return ErrorNumber::DiskFull;
    case EIO: return ErrorNumber::DeviceIo;
    case EROFS: return ErrorNumber::PathFileAccess;
    // An unmapped errno keeps its own value as the number, so isError() still holds for any
    // nonzero err; err 0 would give number 0, which counts as no error.
    default: return err;
    }
}

} // namespace

RunError runError(int number, const QString &detail)
{
    RunError e;
    e.number = number;
    e.description = knownDescription(number);
    // e.g. runError(76, "/mnt/x") gives "Path not found (/mnt/x)".
    if (!detail.isEmpty())
        e.description += QStringLiteral(" (") + detail + QLatin1Char(')');
    return e;
}

RunError errorFromErrno(int err, const QString &path)
{
    RunError e;
    e.number = numberForErrno(err);
    e.description = QString::fromLocal8Bit(std::strerror(err));
    if (!path.isEmpty())
        e.description += QStringLiteral(": ") + path;
    return e;
}
