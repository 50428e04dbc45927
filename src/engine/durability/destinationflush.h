#pragma once

#include "descriptor.h"
#include "runerror.h"

#include <QString>

// Makes a set's copies durable with one flush of the destination's file system, so that
// the copies of a finished set survive an unplugged disk or a power cut. Made before the
// set's first copy: the kernel tells a handle only of the write errors met since it was
// opened, and a failing disk may already refuse the data the copies leave to be written
// while the later copies are made.
class DestinationFlush
{
public:
    // For the file system that holds path (its nearest existing folder; none is made).
    explicit DestinationFlush(const QString &path);

    // Writes everything the file system holds to the disk; an error means that some
    // copies made since this object was made may not be on the disk.
    RunError flush() const;

private:
    QString m_folder;
    Descriptor m_handle;
};
