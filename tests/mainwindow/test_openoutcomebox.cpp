#include "form1testbase.h"
#include "guimessageboxes.h"
#include "outcome.h"
#include "outcomebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

namespace {

QList<QMessageBox *> visibleBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

// Looks out, all the time the test waits, for a box that waits for the user: a modal box, or
// an event loop of its own below the test's wait. Such a box is closed at once, so that the
// test goes on to fail instead of standing still until its time runs out.
class WaitingBoxWatch
{
public:
    WaitingBoxWatch() : m_testLevel(QThread::currentThread()->loopLevel())
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
        m_poll.start(20);
    }
    bool sawOne() const { return m_saw; }

private:
    void look()
    {
        // The test's own wait is one loop; a box's would be another inside it.
        const bool nested = QThread::currentThread()->loopLevel() > m_testLevel + 1;
        if (!QApplication::activeModalWidget() && !nested)
            return;
        m_saw = true;
        for (QMessageBox *box : visibleBoxes())
            box->close();
    }

    const int m_testLevel;
    QTimer m_poll;
    bool m_saw = false;
};

} // namespace

// The outcome box as the program really shows it: while it stands open, unread, the schedule
// goes on and the next run starts at its moment.
class TestOpenOutcomeBox : public Form1TestBase
{
    Q_OBJECT
private slots:
    void init() { setUpEach(); }
    void cleanup()
    {
        for (QMessageBox *box : visibleBoxes())
            box->close();
        tearDownEach();
    }

    void nextScheduledRunStartsOnTime()
    {
        boxes.reset();
        GuiMessageBoxes realBoxes;
        setMessageBoxService(&realBoxes);
        const auto restore = qScopeGuard([] { setMessageBoxService(nullptr); });
        gSettings.enabled = true;
        run.setOutcome(historyCodeOf(Outcome::DriveMissing));
        Form1 &f = makeForm();
        QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
        const WaitingBoxWatch watch;

        clock->setNow(gNextSync);
        f.tmrSyncTick();
        QVERIFY(waitForRunEnd(finished));
        QCoreApplication::processEvents();
        QVERIFY2(!watch.sawOne(), "the outcome box waited for the user");
        QVERIFY(realBoxes.isOpen(OutcomeBox::key()));
        finished.clear();

        // The next moment comes while the box is still open.
        const QDateTime next = gNextSync;
        QCOMPARE(next, clock->now().addSecs(15 * 60));
        clock->setNow(next);
        f.tmrSyncTick();
        QVERIFY(f.syncCommand().isBusy());
        QVERIFY(waitForRunEnd(finished));
        QCoreApplication::processEvents();
        QVERIFY2(!watch.sawOne(), "the outcome box waited for the user");
        QCOMPARE(run.state().calls.load(), 2);
        const RunState state = loadRunState(start, nullptr, false);
        QCOMPARE(state.runs.size(), 2);
        QCOMPARE(state.runs.first().start, next);
        // One box still, telling of both runs.
        QCOMPARE(visibleBoxes().size(), 1);
        QCOMPARE(visibleBoxes().first()->text(),
                 OutcomeBox::text(outcomeReport(Outcome::DriveMissing).message, 2));
    }
};

QTEST_MAIN(TestOpenOutcomeBox)
#include "settingsrecord.h"
#include "test_openoutcomebox.moc"
