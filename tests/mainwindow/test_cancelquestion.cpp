#include "form1testbase.h"
#include "guimessageboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Answers like ScriptedMessageBoxes; while the cancel question is asked it first does what
// the test wants to happen meanwhile, then answers Yes.
class LingeringQuestion : public ScriptedMessageBoxes
{
public:
    MessageAnswer show(const QString &text, MessageIcon icon, MessageButtons buttons) override
    {
        if (text != SyncCommand::cancelQuestion() || !meanwhile)
            return ScriptedMessageBoxes::show(text, icon, buttons);
        std::exchange(meanwhile, nullptr)();
        return MessageAnswer::Yes;
    }
    std::function<void()> meanwhile;
};

// The cancel question belongs to the run it asks about.
class TestCancelQuestion : public Form1TestBase
{
    Q_OBJECT
private slots:
    void init() { setUpEach(); }
    void cleanup()
    {
        tearDownEach();
        setMessageBoxService(nullptr);
    }

    void laterRunNeitherWaitsForItNorTakesItsAnswer();
    void questionGoesWhenItsRunEnds();
};

void TestCancelQuestion::laterRunNeitherWaitsForItNorTakesItsAnswer()
{
    boxes.reset();
    LingeringQuestion answers;
    run.holdRuns();
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    std::atomic<bool> laterRunSawCancel{false};
    bool laterRunEnded = false;
    answers.meanwhile = [&] {
        // The run ends while the user still decides, and the next one starts.
        run.releaseRun();
        if (!finished.wait(10000))
            return;
        run.state().hold = false;
        run.state().body = [&](SyncHost &host, const std::atomic<bool> *) {
            laterRunSawCancel = host.cancelRequested();
        };
        f.synchronize();
        laterRunEnded = finished.wait(10000);
    };
    f.synchronize();
    QVERIFY(run.waitUntilRunning());
    f.cancelSynchronization();

    QVERIFY2(laterRunEnded, "the later run waited for the question about the earlier one");
    QCOMPARE(run.state().calls.load(), 2);
    QVERIFY(!laterRunSawCancel);
    QVERIFY(!gCancelSync);
    QVERIFY(logEndsWith(" - Synchronization operation completed successfully"));
}

void TestCancelQuestion::questionGoesWhenItsRunEnds()
{
    boxes.reset();
    GuiMessageBoxes realBoxes;
    setMessageBoxService(&realBoxes);
    run.holdRuns();
    Form1 &f = makeForm();
    f.show();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    f.synchronize();
    QVERIFY(run.waitUntilRunning());

    QPointer<QMessageBox> question;
    bool asked = false;
    QTimer::singleShot(0, &f, [&] {
        question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        asked = question && question->text() == SyncCommand::cancelQuestion();
        run.releaseRun();
    });
    // A question left open would hold the test: it is answered Yes once the run is long over.
    bool answeredByTest = false;
    QTimer::singleShot(20000, &f, [&] {
        if (question && question->isVisible()) {
            answeredByTest = true;
            question->button(QMessageBox::Yes)->click();
        }
    });
    f.cancelSynchronization();

    QVERIFY(asked);
    QVERIFY2(!answeredByTest, "the question stayed open after its run had ended");
    QCOMPARE(finished.count(), 1);
    QVERIFY(!gCancelSync);
    QVERIFY(logEndsWith(" - Synchronization operation completed successfully"));
}

QTEST_MAIN(TestCancelQuestion)
#include "test_cancelquestion.moc"
