// The set-file reader on any bytes: it never crashes, and every set it reads is written
// back and read again unchanged.
#include "fuzzsupport.h"
#include "paths.h"
#include "syncset.h"

#include <QList>

namespace {

QString setsText(const QList<SyncSet> &sets)
{
    QString text;
    for (const SyncSet &set : sets)
        text += syncSetLine(set) + QStringLiteral("\r\n");
    return text;
}

QString describe(const QList<SyncSet> &sets)
{
    return setsText(sets).replace(syncSetFieldSeparator, QStringLiteral("|"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static const bool configured = (usePrivateConfiguration(), true);
    Q_UNUSED(configured);

    writeInputFile(syncSetFilePath(), inputBytes(data, size));
    QList<SyncSet> sets;
    loadSyncSets(sets);
    if (sets.isEmpty())
        return 0;

    writeInputFile(syncSetFilePath(), setsText(sets).toUtf8());
    QList<SyncSet> again;
    require(loadSyncSets(again) == 0, "the sets read back without an error", describe(sets));
    require(again == sets, "the sets read back unchanged",
            describe(sets) + QStringLiteral("\n") + describe(again));
    return 0;
}
