#pragma once

#include "clock.h"
#include "form1.h"
#include "globals.h"
#include "scriptedmessageboxes.h"
#include "scriptedrunner.h"
#include "settingsrecord.h"
#include "tempconfig.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// A fresh configuration, a stopped clock, scripted message boxes and a scripted run for
// every test; the window itself is made by the test once it has set what load reads.
class Form1TestBase : public QObject
{
protected:
    const QDateTime start{QDate(2024, 3, 4), QTime(10, 14, 59)};

    void setUpEach()
    {
        config = std::make_unique<TempConfig>();
        config->enableLogging();
        boxes = std::make_unique<ScriptedMessageBoxes>();
        clock = std::make_unique<MockClock>(start);
        setClock(clock.get());
        run = ScriptedRunner();
        trayAvailable = true;
        notifications.clear();
        runNotices.clear();
    }

    void tearDownEach()
    {
        form.reset();
        setClock(nullptr);
        boxes.reset();
        config.reset();
    }

    // runner: how runs are made; by default the scripted run.
    Form1 &makeForm(SyncRunner runner = nullptr)
    {
        Form1Options options;
        options.runner = runner ? std::move(runner) : run.runner();
        options.trayAvailable = [this] { return trayAvailable; };
        options.notify = [this](const QString &summary, const QString &body) {
            notifications.append({summary, body});
        };
        // Recorded with the others too; runNotices tells which of them replace each other.
        options.replaceRunNotice = [this](const QString &summary, const QString &body) {
            notifications.append({summary, body});
            runNotices.append({summary, body});
        };
        form = std::make_unique<Form1>(options);
        return *form;
    }

    template <typename T> T *child(const char *name) const
    {
        T *found = form->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    bool logEndsWith(const QString &text) const
    {
        const QStringList lines = config->logLines();
        return !lines.isEmpty() && lines.constLast().endsWith(text);
    }

    // Starts a run as the schedule does (the tick in its minute) or as the user does (the button).
    void startRun(Form1 &f, bool scheduled)
    {
        if (scheduled) {
            clock->setNow(gNextSync);
            f.tmrSyncTick();
        } else {
            f.synchronize();
        }
    }

    // Waits until the run has been reported and the next one scheduled.
    bool waitForRunEnd(QSignalSpy &finished) const { return finished.count() > 0 || finished.wait(10000); }

    std::unique_ptr<TempConfig> config;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
    std::unique_ptr<MockClock> clock;
    std::unique_ptr<Form1> form;
    ScriptedRunner run;
    bool trayAvailable = true;
    // The desktop notifications the window sent: summary and body.
    QList<QPair<QString, QString>> notifications;
    // Those of them that stand in one place on the desktop, each replacing the one before.
    QList<QPair<QString, QString>> runNotices;
};
