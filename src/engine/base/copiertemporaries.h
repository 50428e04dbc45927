#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

// The copier writes each copy into a hidden temporary file beside its destination, named
// ".folvex-", 12 random letters or digits, ".tmp" (short, so that it fits beside a name
// of the longest length).
QByteArray newCopierTemporaryName();

// Whether name has exactly the form of the copier's temporary files.
bool isCopierTemporaryName(const QString &name);
bool isCopierTemporaryRawName(const char *name, std::size_t length);

// Creates a new temporary file in the folder held open as folderFd, under prefix and a new
// temporary name (folderFd AT_FDCWD and prefix a folder's path ending with "/" name the
// folder by its path), claimed for the live copy that writes it: an exclusive lock on the
// file, which goes with the process however it ends. Returns the handle to write, or -1
// with errno set; name receives prefix and the file's name, and claim a second handle that
// holds the claim on its own, so that the file stays claimed after the written handle is
// closed, up to its rename.
int createCopierTemporary(int folderFd, const QByteArray &prefix, QByteArray &name, int &claim);

// Removes the temporary files that killed copies left in folder; returns how many. A file
// is stale when no live process claims it, whichever user or run made it (runs of two
// users, or of one user on two machines, may write into one shared folder), and this
// process can take the claim itself. A file this user may not open, or one on a file
// system without locks, is left alone: whether it is stale cannot be told.
int removeStaleTemporaries(const QString &folder);
// The same in a folder held open.
int removeStaleTemporaries(const std::shared_ptr<const class Descriptor> &folder);
