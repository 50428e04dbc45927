/*
 * Opens a handle on the nearest existing folder when made and later flushes that folder's whole
 * file system through it, wording a failure as a possibly incomplete copy.
 */
#include "destinationflush.h"

#include "drivestatus.h"
#include "nativepaths.h"

#include <fcntl.h>
#include <unistd.h>

DestinationFlush::DestinationFlush(const QString &path) : m_folder(nearestExistingFolder(path))
{
    if (!m_folder.isEmpty())
        m_handle.reset(::open(nativePath(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

RunError DestinationFlush::flush() const
{
    // Without a handle (no folder found, or open failed) nothing can be flushed and no error is
    // given.
    if (m_handle.fd() < 0 || ::syncfs(m_handle.fd()) == 0)
        return RunError();
    RunError error = errorFromErrno(errno, m_folder);
    error.description =
        QStringLiteral("The copy may not be whole on the disk: writing to the disk failed (") +
        error.description + QLatin1Char(')');
    return error;
}
