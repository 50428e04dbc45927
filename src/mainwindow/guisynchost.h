#pragma once

#include "cancelgate.h"
#include "synchost.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// What the run has written to the window since it was last shown; unset fields are unchanged.
struct SyncProgress {
    std::optional<int> maximum;
    std::optional<int> value;
    std::optional<QString> percentText;
    std::optional<QString> source;
    std::optional<QString> destination;

    bool isEmpty() const { return !maximum && !value && !percentText && !source && !destination; }
};

// The host of a run on a worker thread. Progress is kept here and fetched by the window at
// its own pace, so a run over many small files cannot flood the event loop. Questions and
// error reports are carried to the GUI thread; the worker waits for the answer there.
class GuiSyncHost : public QObject, public SyncHost
{
    Q_OBJECT
public:
    explicit GuiSyncHost(CancelGate &gate, QObject *parent = nullptr);

    // Before a run: forgets the progress of the last one.
    void prepare();
    // The program is ending: the run stops at once, questions are answered No unasked.
    void stop();
    // How long the run's questions wait for an answer, in minutes; 0 for ever.
    void setAnswerLimit(int minutes) { m_answerLimitMinutes = minutes; }
    const std::atomic<bool> &stopFlag() const { return m_stopNow; }

    bool askWarning(const QString &text) override;
    WarningAnswer answerWarning(const QString &text) override;
    void setProgressRange(int maximum) override;
    void setProgressValue(int value) override;
    void setPercentText(const QString &text) override;
    void setFilesProgress(int done, int total) override;
    void setCurrentFile(const QString &source, const QString &destination) override;
    bool cancelRequested() override;
    void reportError(const RunError &error) override;

    // Takes what the run has written since the last call. GUI thread.
    SyncProgress takeProgress();

signals:
    // A question is about to wait for the user; setNumber counts from 1. GUI thread.
    void questionAsked(int setNumber, const QString &text, int limitMinutes);

private:
    void onGuiThread(const std::function<void()> &call);

    CancelGate &m_gate;
    std::atomic<bool> m_stopNow{false};
    int m_answerLimitMinutes = 0;
    QMutex m_progressMutex;
    // The bar counts sets; once a set that includes subfolders tells its files, each set
    // becomes filesScale steps of the bar, so that its files move the bar within its step.
    static constexpr int filesScale = 1000;
    int m_sets = 0;
    int m_setsDone = 0;
    int m_scale = 1;
    SyncProgress m_progress;
};
