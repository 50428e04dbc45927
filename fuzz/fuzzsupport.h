#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Stops the fuzzer (or the replay of a saved input) when a property that must always hold
// does not: the input that broke it is then kept like any crash.
[[noreturn]] void failProperty(const char *what, const QString &detail = QString());

inline void require(bool holds, const char *what, const QString &detail = QString())
{
    if (!holds)
        failProperty(what, detail);
}

// Points the per-user configuration at a private folder for the whole process, so that the
// readers under test find their files there and nothing of the user's is touched.
void usePrivateConfiguration();

// Writes bytes to path, replacing the file; a failure stops the process, as the fuzzer
// would otherwise test the wrong input.
void writeInputFile(const QString &path, const QByteArray &data);

inline QByteArray inputBytes(const uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}
