#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// The copier writes each copy into a hidden temporary file beside its destination, named
// ".folvex-", 12 random letters or digits, ".tmp" (short, so that it fits beside a name
// of the longest length).
QByteArray newCopierTemporaryName();

// Whether name has exactly the form of the copier's temporary files.
bool isCopierTemporaryName(const QString &name);
bool isCopierTemporaryRawName(const char *name, std::size_t length);

// Removes the temporary files that a killed copy left in folder; returns how many. Only
// one run per user copies at a time, so every file of the copier's naming is stale when
// no copy into that folder is running.
int removeStaleTemporaries(const QString &folder);
