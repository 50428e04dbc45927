#pragma once

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

// Files laid out for restores, and what a folder holds afterwards.

// Writes "path|content|minute" below root (root ends with "/"), its modification time the
// minute counted from firstCopy.
inline void writeTimedFile(const QString &root, const QString &spec, const QDateTime &firstCopy)
{
    const QStringList parts = spec.split(QLatin1Char('|'));
    const QString path = root + parts.at(0);
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(parts.at(1).toUtf8()), parts.at(1).toUtf8().size());
    file.close();
    const qint64 seconds = firstCopy.toSecsSinceEpoch() + parts.at(2).toLongLong() * 60;
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Every file below root, hidden ones too (so a temporary left behind shows), as
// "path|" and what describe tells of it (by default its content), sorted.
inline QStringList filesBelow(const QString &root, const std::function<QString(QFile &)> &describe = {})
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QString told = QStringLiteral("?");
        if (file.open(QIODevice::ReadOnly))
            told = describe ? describe(file) : QString::fromUtf8(file.readAll());
        found.append(path.mid(root.size()) + QLatin1Char('|') + told);
    }
    found.sort();
    return found;
}
