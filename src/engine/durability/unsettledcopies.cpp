/*
 * Keeps a set of destination paths in memory, read from the record file by the constructor and
 * written back whole on each change that needs it; an empty set removes the file instead.
 */
#include "unsettledcopies.h"

#include "nativepaths.h"
#include "paths.h"
#include "safesave.h"

#include <QByteArray>
#include <QFileInfo>

// One path after the other, each ended by a zero byte: the only byte no path holds.
UnsettledCopies::UnsettledCopies()
{
    const QString path = unsettledCopiesFilePath();
    QByteArray data;
    if (!QFileInfo::exists(path) || readWholeFile(path, data).isError())
        return;
    for (const QByteArray &entry : data.split('\0')) {
        if (!entry.isEmpty())
            m_paths.insert(pathFromNative(entry));
    }
}

RunError UnsettledCopies::add(const QStringList &destinations)
{
    for (const QString &destination : destinations)
        m_paths.insert(destination);
    return save();
}

RunError UnsettledCopies::drop(const QStringList &destinations)
{
    const qsizetype before = m_paths.size();
    for (const QString &destination : destinations)
        m_paths.remove(destination);
    // Saves only when something was actually removed; add saves even when every path was already
    // held.
    return m_paths.size() == before ? RunError() : save();
}

RunError UnsettledCopies::save() const
{
    // An empty record is removed, so the next construction finds no file and holds nothing.
    if (m_paths.isEmpty())
        return removeSavedFile(unsettledCopiesFilePath());
    QByteArray data;
    for (const QString &path : m_paths)
        data += nativePath(path) + '\0';
    return saveFileSafely(unsettledCopiesFilePath(), data);
}
