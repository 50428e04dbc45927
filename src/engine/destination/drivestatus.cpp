#include "drivestatus.h"

#include "nativepaths.h"
#include "runerror.h"

#include <QByteArray>
#include <QFile>
#include <QStorageInfo>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace {

bool namesNoDrive(const QString &path)
{
    // "C:..." and "\\server\share" are not absolute here, so the first test covers them.
    return path.isEmpty() || !path.startsWith(QLatin1Char('/'));
}

// The folder the destination lies in: the path itself when it ends with "/", else the
// part before its last "/".
QByteArray destinationFolder(const QString &path)
{
    QByteArray bytes = nativePath(path);
    if (!bytes.endsWith('/'))
        bytes.truncate(bytes.lastIndexOf('/') + 1);
    return bytes;
}

bool isFolder(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QByteArray nearestExistingFolderBytes(const QString &path)
{
    QByteArray folder = nativePath(path);
    while (folder.size() > 1 && !isFolder(folder)) {
        while (folder.size() > 1 && folder.endsWith('/'))
            folder.chop(1);
        folder.truncate(qMax<qsizetype>(folder.lastIndexOf('/'), 1));
    }
    return folder;
}

bool isRemovableBlockDevice(dev_t device)
{
    // A partition's sysfs folder lies inside its disk's, which carries the flag.
    const QByteArray block =
        "/sys/dev/block/" + QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    for (const char *flag : {"/removable", "/../removable"}) {
        QFile file(QFile::decodeName(block + flag));
        if (file.open(QIODevice::ReadOnly))
            return file.read(1) == "1";
    }
    return false;
}

int typeOfVolume(const QByteArray &folder)
{
    struct statfs fs;
    if (::statfs(folder.constData(), &fs) != 0)
        return DriveType::Fixed;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x564C:     // NCP
    case 0x73757245: // Coda
    case 0x6B414653: // AFS
        return DriveType::Remote;
    case 0x9660:     // ISO 9660
    case 0x15013346: // UDF
        return DriveType::CdRom;
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
        return DriveType::RamDisk;
    default: break;
    }
    struct stat st;
    if (::stat(folder.constData(), &st) == 0 && isRemovableBlockDevice(st.st_dev))
        return DriveType::Removable;
    return DriveType::Fixed;
}

bool meansNotReady(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case ENOMEDIUM:
    case ENODEV:
    case ENXIO: return true;
    default: return false;
    }
}

} // namespace

int driveTypeOf(const QString &sPath)
{
    if (namesNoDrive(sPath))
        return DriveType::NoDrive;
    return typeOfVolume(nearestExistingFolderBytes(sPath));
}

int getDiskDriveStatus(const QString &sPath)
{
    if (namesNoDrive(sPath))
        return -1;
    DIR *dir = ::opendir(destinationFolder(sPath).constData());
    if (!dir)
        return meansNotReady(errno) ? 1 : errorFromErrno(errno).number;
    // Reading one entry is the probe: a dead network mount or a failing disk opens fine
    // but fails here.
    errno = 0;
    const bool readFailed = ::readdir(dir) == nullptr && errno != 0;
    const int err = errno;
    ::closedir(dir);
    if (readFailed)
        return meansNotReady(err) ? 1 : errorFromErrno(err).number;
    return 0;
}

qint64 freeDiskBytes(const QString &sPath)
{
    if (namesNoDrive(sPath))
        return -1;
    QStorageInfo volume(QFile::decodeName(nearestExistingFolderBytes(sPath)));
    volume.refresh();
    if (!volume.isValid() || !volume.isReady())
        return -1;
    return volume.bytesAvailable();
}

QString nearestExistingFolder(const QString &sPath)
{
    if (namesNoDrive(sPath))
        return QString();
    return pathFromNative(nearestExistingFolderBytes(sPath));
}
