/*
 * Shared by the fuzz targets: a broken property is printed to standard error and ends the process
 * through abort, the per-user configuration is moved to a throwaway folder, and inputs are written
 * over the files the readers load.
 */
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

void failProperty(const char *what, const QString &detail)
{
    std::fprintf(stderr, "property broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

void usePrivateConfiguration()
{
    // Shared memory keeps the many small writes of a fuzzing session off the disk.
    static QTemporaryDir folder(QDir("/dev/shm").exists()
                                    ? QStringLiteral("/dev/shm/folvex-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/folvex-fuzz-XXXXXX"));
    if (!folder.isValid())
        failProperty("a private configuration folder can be made");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
    QDir().mkpath(folder.path() + QStringLiteral("/Harbelin/Folvex"));
}

void writeInputFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        failProperty("the input file can be written", path);
}
