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

// The bytes of a file name (no folders), made without a copy on the heap where the name is
// plain ASCII, as nearly every name is: for a call per file of a big folder.
class NativeName
{
public:
    explicit NativeName(const QString &name);
    NativeName(const NativeName &) = delete;
    NativeName &operator=(const NativeName &) = delete;
    const char *get() const { return m_text; }

private:
    char m_buffer[256]; // NAME_MAX + 1
    QByteArray m_other;
    const char *m_text;
};
QString pathFromNative(const char *bytes, qsizetype length);
QString pathFromNative(const QByteArray &bytes);

// Whether path holds bytes that are not valid UTF-8, kept as above.
bool holdsUndecodableBytes(const QString &path);

// The path as a text to show (a log, a message, a list): each byte that is not valid
// UTF-8 becomes the replacement character U+FFFD.
QString displayedPath(const QString &path);
