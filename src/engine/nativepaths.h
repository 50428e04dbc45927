#pragma once

#include <QByteArray>
#include <QString>

// A file name on Linux is a string of bytes, mostly but not always UTF-8 text. These turn
// a path into the bytes the system calls take and back without losing a byte, so that a
// file listed under a name that is not valid UTF-8 can still be opened, copied and named
// again: each byte that is not part of valid UTF-8 becomes one lone surrogate,
// U+DC80..U+DCFF (the byte's value plus U+DC00), which valid text never holds, and turns
// back into that byte.
QByteArray nativePath(const QString &path);
QString pathFromNative(const char *bytes, qsizetype length);
QString pathFromNative(const QByteArray &bytes);

// Whether path holds bytes that are not valid UTF-8, kept as above.
bool holdsUndecodableBytes(const QString &path);

// The path as a text to show (a log, a message, a list): each byte that is not valid
// UTF-8 becomes the replacement character U+FFFD.
QString displayedPath(const QString &path);
