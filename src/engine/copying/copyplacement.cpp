#include "copyplacement.h"

#include "testseams.h"
#include "unsupportedmethods.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

UnsupportedMethods<NameClaim> unsupportedClaims;
std::atomic<int> fastestAllowedClaim{int(NameClaim::RenameNoReplace)};

// Whether method may be tried for the name in folder on device.
bool mayTry(dev_t device, const QByteArray &folder, NameClaim method)
{
    return int(method) >= fastestAllowedClaim.load(std::memory_order_relaxed) &&
           !unsupportedClaims.has(device, folder, method);
}

bool renameFlagUnsupported(int err)
{
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

bool linkUnsupported(int err)
{
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS;
}

bool stillThere(int folderFd, const QByteArray &name)
{
    return !name.isEmpty() && ::faccessat(folderFd, name.constData(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

// The methods a file system turned down. They are remembered only once a claim has shown
// that the name itself was fine: a refused name gives the same errors on some file systems.
struct Refusals {
    bool rename = false;
    bool link = false;
    void remember(dev_t device, const QByteArray &folder) const
    {
        if (rename)
            unsupportedClaims.add(device, folder, NameClaim::RenameNoReplace);
        if (link)
            unsupportedClaims.add(device, folder, NameClaim::Link);
    }
};

} // namespace

Placement placeWithoutReplacing(int folderFd, const QByteArray &temporaryName, const QByteArray &name,
                                const QByteArray &folder, dev_t device, const QString &destination,
                                RunError &error)
{
    Refusals refused;
    const auto ended = [&](Placement placement) {
        if (placement != Placement::Failed)
            refused.remember(device, folder);
        return placement;
    };
    const auto failed = [&](int err) {
        error = placementError(err, folderFd, temporaryName, destination);
        return Placement::Failed;
    };

    if (mayTry(device, folder, NameClaim::RenameNoReplace)) {
        if (::renameat2(folderFd, temporaryName.constData(), folderFd, name.constData(), RENAME_NOREPLACE) ==
            0)
            return ended(Placement::Placed);
        if (errno == EEXIST)
            return ended(Placement::NameTaken);
        if (!renameFlagUnsupported(errno))
            return failed(errno);
        refused.rename = true;
    }
    if (mayTry(device, folder, NameClaim::Link)) {
        if (::linkat(folderFd, temporaryName.constData(), folderFd, name.constData(), 0) == 0) {
            // A temporary name left behind by a failed unlink is cleared as stale later.
            ::unlinkat(folderFd, temporaryName.constData(), 0);
            return ended(Placement::Placed);
        }
        if (errno == EEXIST)
            return ended(Placement::NameTaken);
        if (!linkUnsupported(errno))
            return failed(errno);
        refused.link = true;
    }
    // Asked through the file system, the name is found in any letter case where the file
    // system ignores it. Only one run of this user copies at a time, so nothing of ours
    // takes the name between this question and the rename.
    struct stat st;
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return ended(Placement::NameTaken);
    if (errno != ENOENT)
        return failed(errno);
    if (::renameat(folderFd, temporaryName.constData(), folderFd, name.constData()) != 0)
        return failed(errno);
    return ended(Placement::Placed);
}

void limitNameClaims(NameClaim fastest)
{
    fastestAllowedClaim.store(int(fastest), std::memory_order_relaxed);
}

RunError placementError(int err, int folderFd, const QByteArray &temporaryName, const QString &destination)
{
    const bool nameRefused =
        err == EINVAL || err == EILSEQ || (err == ENOENT && stillThere(folderFd, temporaryName));
    if (nameRefused)
        return runError(ErrorNumber::BadFileName,
                        QStringLiteral("the file system of the destination does not accept this name: ") +
                            destination);
    return errorFromErrno(err, destination);
}
