#pragma once

#include "reliabilitysupport.h"
#include "runstate.h"
#include "scriptedmessageboxes.h"
#include "settingsstore.h"
#include "syncset.h"
#include "synctestsupport.h"
#include "tempconfig.h"

#include <QTest>

// The set file, the settings and the run history as a first save left them. A later save
// that fails must keep each as it was and say so. The helpers check with QTest: a caller that goes on
// afterwards looks at QTest::currentTestFailed().
class PreviousSaves
{
public:
    explicit PreviousSaves(const TempConfig &config) : m_config(config) {}

    // Saves the sets, settings and history that must survive, and remembers the files' bytes.
    void save()
    {
        QCOMPARE(saveSyncSets(m_sets), 0);
        QCOMPARE(saveSetting(QStringLiteral("timrecm"), qint32(20)), 0);
        QCOMPARE(saveSetting(QStringLiteral("advevfi"), QStringLiteral("/var/log/folvex.log")), 0);
        QCOMPARE(saveRunState(history(1)).number, 0);
        m_setFile = TempConfig::readFile(m_config.setFile());
        m_settingsFile = TempConfig::readFile(m_config.settingsFile());
        m_historyFile = TempConfig::readFile(runStateFilePath());
        QVERIFY(!m_setFile.isEmpty() && !m_settingsFile.isEmpty() && !m_historyFile.isEmpty());
    }

    // Saves longer texts over them (so that none could fit in the blocks the old file
    // frees); every save must fail with number.
    void failToSaveChanges(int number) const
    {
        const QList<SyncSet> edited{
            makeSet(QStringLiteral("/home/a/Documents/"), QStringLiteral("/media/b/"), true),
            makeSet(QStringLiteral("/home/a/Pictures/"), QStringLiteral("/media/b/Pictures/"))};
        QCOMPARE(saveSyncSets(edited), qint32(number));
        QCOMPARE(saveSetting(QStringLiteral("timrecm"), qint32(45)), number);
        QCOMPARE(saveSetting(QStringLiteral("advevfi"), QStringLiteral("/var/log/a/much/longer/name.log")),
                 number);
        QCOMPARE(saveRunState(history(KeptRuns)).number, number);
    }

    // The set file's failure was shown (a setting's is only returned), and both files and
    // what they read as are as before, with no temporary file left beside them.
    void verifyKept(const ScriptedMessageBoxes &boxes, int number) const
    {
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(
                     QStringLiteral("An unexpected error has occured. %1 - ").arg(number)),
                 qPrintable(boxes.texts().first()));
        QCOMPARE(TempConfig::readFile(m_config.setFile()), m_setFile);
        QCOMPARE(TempConfig::readFile(m_config.settingsFile()), m_settingsFile);
        QList<SyncSet> loaded;
        QCOMPARE(loadSyncSets(loaded), 0);
        QCOMPARE(loaded, m_sets);
        QCOMPARE(getSetting(QStringLiteral("timrecm"), QStringLiteral("15")), QStringLiteral("20"));
        QCOMPARE(TempConfig::readFile(runStateFilePath()), m_historyFile);
        QCOMPARE(loadRunState(Start, nullptr, false).runs.size(), 1);
        QCOMPARE(hiddenEntries(QFileInfo(m_config.setFile()).path()), QStringList());
        QCOMPARE(hiddenEntries(QFileInfo(m_config.settingsFile()).path()), QStringList());
        QCOMPARE(hiddenEntries(QFileInfo(runStateFilePath()).path()), QStringList());
    }

private:
    // A history of runs, each with a failed file: the longer one needs many blocks.
    static RunState history(int runs)
    {
        RunState state;
        state.created = Start;
        for (int i = 0; i < runs; ++i) {
            RunHistoryEntry run;
            run.start = Start.addSecs(i * 900);
            run.end = run.start.addSecs(30);
            run.outcome = 1;
            run.failed = 1;
            run.failedFiles = {QStringLiteral("Could not copy /home/a/Documents/report-%1.odt to "
                                              "/media/b/report-%1.odt - No space left on device")
                                   .arg(i)};
            state.addRun(run, {}, {});
        }
        return state;
    }

    static inline const QDateTime Start{QDate(2024, 3, 4), QTime(10, 15)};
    const TempConfig &m_config;
    const QList<SyncSet> m_sets{makeSet(QStringLiteral("/home/a/Documents/"), QStringLiteral("/media/b/"))};
    QByteArray m_setFile;
    QByteArray m_settingsFile;
    QByteArray m_historyFile;
};
