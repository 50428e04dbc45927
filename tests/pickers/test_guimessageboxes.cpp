/*
 * Tests GuiMessageBoxes: show, which runs a modal box and returns the answer, and
 * showWithoutWaiting, which keeps one non-modal box per key and returns at once. Modal cases are
 * driven by a zero-delay timer that fires inside the box's event loop, finds the box through
 * QApplication::activeModalWidget and answers it. Non-modal cases inspect visibleBoxes() straight
 * after the call. Checks cover the window that owns a box, withdrawing a question, replacing the
 * text of a box already open, an optional action button, and closing that counts as OK.
 */
#include "guimessageboxes.h"
#include "messageboxlookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// A solid 16 by 16 icon; its cacheKey lets the test tell whether a box carries the main window's
// icon.
QIcon plainIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Shows a box through the service and, from inside its event loop, hands it to the look;
// then answers it No.
MessageAnswer lookAtBox(GuiMessageBoxes &boxes, const QString &text,
                        const std::function<void(QMessageBox *)> &look)
{
    // A zero-delay shot fires only once an event loop runs, which is inside show's modal loop; the
    // references captured stay valid because show does not return before the box is answered.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        look(box);
        // Clicking No closes the box and lets show return.
        if (box)
            box->button(QMessageBox::No)->click();
    });
    return boxes.show(text, MessageIcon::Question, MessageButtons::YesNo);
}

} // namespace

// A message box belongs to the window of the program that raised it.
class TestGuiMessageBoxes : public QObject
{
    Q_OBJECT
private slots:
    void boxBelongsToTheActiveWindow_data();
    void boxBelongsToTheActiveWindow();
    void withdrawTakesBackOneQuestion();
    void boxWithoutWaitingOffersAnAction();
    void boxWithoutWaitingBlocksNothing();
    void boxWithoutWaitingTakesTheNewerText();
    void boxWithoutWaitingClosesLikeOk_data();
    void boxWithoutWaitingClosesLikeOk();
};

void TestGuiMessageBoxes::boxBelongsToTheActiveWindow_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("owner");
    QTest::newRow("a dialog is active") << "dialog active"
                                        << "dialog";
    QTest::newRow("a modal dialog over the main window") << "modal dialog"
                                                         << "dialog";
    QTest::newRow("the main window is active") << "main active"
                                               << "main";
    // The splash closes by itself and would take the box with it.
    QTest::newRow("only the splash is active") << "splash active"
                                               << "main";
    QTest::newRow("the main window is hidden") << "main hidden"
                                               << "";
}

void TestGuiMessageBoxes::boxBelongsToTheActiveWindow()
{
    QFETCH(QString, situation);
    QFETCH(QString, owner);
    QWidget main;
    main.setWindowIcon(plainIcon(Qt::blue));
    main.setGeometry(40, 60, 400, 360);
    auto *dialog = new QDialog(&main);
    // The geometries do not overlap: main spans 40 to 440 by 60 to 420, the dialog 500 to 800 by
    // 300 to 500, so the window holding the box's centre tells which one it was placed over.
    dialog->setGeometry(500, 300, 300, 200);
    QWidget splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    GuiMessageBoxes boxes;
    boxes.setParentWindow(&main);

    // In the hidden row nothing is shown and the box is expected to have no owner.
    if (situation != QLatin1String("main hidden")) {
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }
    if (situation.startsWith(QLatin1String("dialog")) || situation.startsWith(QLatin1String("modal"))) {
        // "dialog active" shows it non-modal, "modal dialog" shows it modal.
        dialog->setModal(situation.startsWith(QLatin1String("modal")));
        dialog->show();
        dialog->activateWindow();
        // Activation is asynchronous, so the test waits for it.
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
    } else if (situation == QLatin1String("splash active")) {
        splash.show();
        splash.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &splash);
    }
    // The owner name becomes the widget expected as parent; an empty name gives null.
    QWidget *expected = owner == QLatin1String("dialog") ? static_cast<QWidget *>(dialog)
                        : owner == QLatin1String("main") ? &main
                                                         : nullptr;

    bool looked = false;
    lookAtBox(boxes, QStringLiteral("Continue?"), [&](QMessageBox *box) {
        QVERIFY(box);
        looked = true;
        QCOMPARE(box->parentWidget(), expected);
        if (!expected)
            return;
        // The box's native window must be transient for the owner's, so the window system keeps it
        // over that window.
        QCOMPARE(box->windowHandle()->transientParent(), expected->windowHandle());
        // The icon is main's even when the dialog owns the box.
        QCOMPARE(box->windowIcon().cacheKey(), main.windowIcon().cacheKey());
        QVERIFY(expected->geometry().contains(box->geometry().center()));
    });
    QVERIFY(looked);
}

void TestGuiMessageBoxes::withdrawTakesBackOneQuestion()
{
    GuiMessageBoxes boxes;
    const QString question = QStringLiteral("Are you sure?");
    // Withdrawing another text must leave the box open; withdrawing the shown question closes it,
    // and show answers No.
    QTimer::singleShot(0, [&] {
        boxes.withdraw(QStringLiteral("Something else?"));
        QVERIFY(QApplication::activeModalWidget());
        boxes.withdraw(question);
    });
    // A box left open would hold the test: it is answered Yes long after it should be gone.
    QTimer::singleShot(20000, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    QCOMPARE(boxes.show(question, MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::No);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestGuiMessageBoxes::boxWithoutWaitingOffersAnAction()
{
    GuiMessageBoxes boxes;
    const QString key = QStringLiteral("outcome");
    int runs = 0;
    boxes.showWithoutWaiting(key, QStringLiteral("No sets."), QString(), MessageIcon::Information,
                             {QStringLiteral("Open &Sets..."), [&] { ++runs; }});
    // A QPointer, so later checks notice if the box is deleted.
    QPointer<QMessageBox> box = visibleBoxes().value(0);
    QVERIFY(box);
    auto *action = box->findChild<QPushButton *>(QStringLiteral("cmdBoxAction"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Open &Sets..."));
    QVERIFY(box->button(QMessageBox::Ok));
    // A newer text without an action takes the button away.
    boxes.showWithoutWaiting(key, QStringLiteral("It failed."), QString(), MessageIcon::Information);
    // Waited for, since removing the button may take effect only after events are processed.
    QTRY_VERIFY(!box->findChild<QPushButton *>(QStringLiteral("cmdBoxAction")));
    boxes.showWithoutWaiting(key, QStringLiteral("No sets."), QString(), MessageIcon::Information,
                             {QStringLiteral("Open &Sets..."), [&] { ++runs; }});
    // The same box object is reused, and the third call puts the action button back.
    action = box->findChild<QPushButton *>(QStringLiteral("cmdBoxAction"));
    QVERIFY(action);
    action->click();
    // Clicking the action runs it once and closes the box, so the key is no longer open.
    QTRY_COMPARE(runs, 1);
    QVERIFY(!boxes.isOpen(key));
}

void TestGuiMessageBoxes::boxWithoutWaitingBlocksNothing()
{
    GuiMessageBoxes boxes;
    QWidget mainWindow;
    mainWindow.show();
    boxes.setParentWindow(&mainWindow);
    const QString key = QStringLiteral("outcome");
    QVERIFY(!boxes.isOpen(key));
    // It returns at once, with the box standing and nothing modal.
    boxes.showWithoutWaiting(key, QStringLiteral("It failed."), QStringLiteral("a.txt"),
                             MessageIcon::Information);
    const QList<QMessageBox *> shown = visibleBoxes();
    QCOMPARE(shown.size(), 1);
    QVERIFY(boxes.isOpen(key));
    QCOMPARE(shown[0]->text(), QStringLiteral("It failed."));
    QCOMPARE(shown[0]->detailedText(), QStringLiteral("a.txt"));
    QCOMPARE(shown[0]->windowTitle(), QStringLiteral("Folvex"));
    QCOMPARE(shown[0]->windowModality(), Qt::NonModal);
    // A window of its own, which minimizing the main window does not take along.
    QCOMPARE(shown[0]->parentWidget(), nullptr);
    QCOMPARE(shown[0]->windowType(), Qt::Window);
    QVERIFY(!QApplication::activeModalWidget());
    // OK closes it for good.
    QPointer<QMessageBox> box = shown[0];
    // The key is free at once, but the box object goes later, hence the wait on the QPointer.
    box->button(QMessageBox::Ok)->click();
    QVERIFY(!boxes.isOpen(key));
    QTRY_VERIFY(!box);
}

void TestGuiMessageBoxes::boxWithoutWaitingTakesTheNewerText()
{
    GuiMessageBoxes boxes;
    const QString key = QStringLiteral("outcome");
    boxes.showWithoutWaiting(key, QStringLiteral("first"), QStringLiteral("a.txt"), MessageIcon::Information);
    QPointer<QMessageBox> first = visibleBoxes().value(0);
    QVERIFY(first);
    // The same key reuses the open box: its text is replaced, its details cleared and its icon
    // changed.
    boxes.showWithoutWaiting(key, QStringLiteral("second"), QString(), MessageIcon::Warning);
    QCOMPARE(visibleBoxes().size(), 1);
    QCOMPARE(visibleBoxes()[0], first.data());
    QCOMPARE(first->text(), QStringLiteral("second"));
    QVERIFY(first->detailedText().isEmpty());
    QCOMPARE(first->icon(), QMessageBox::Warning);
    // Another key has a box of its own.
    boxes.showWithoutWaiting(QStringLiteral("error"), QStringLiteral("other"), QString(),
                             MessageIcon::Warning);
    QCOMPARE(visibleBoxes().size(), 2);
    // Once closed, the next outcome opens a new box.
    first->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!first);
    boxes.showWithoutWaiting(key, QStringLiteral("third"), QString(), MessageIcon::Information);
    QCOMPARE(visibleBoxes().size(), 2);
    QVERIFY(boxes.isOpen(key));
    // Closing what remains so no box outlives the test.
    for (QMessageBox *box : visibleBoxes())
        box->close();
}

void TestGuiMessageBoxes::boxWithoutWaitingClosesLikeOk_data()
{
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("withAction");
    QTest::newRow("text alone") << QString() << false;
    QTest::newRow("details") << QStringLiteral("a.txt") << false;
    QTest::newRow("an action") << QString() << true;
    QTest::newRow("details and an action") << QStringLiteral("a.txt") << true;
}

// The title bar's close button, Escape and the program's exit close the box as OK does,
// whatever buttons it has: a box that refused would stand in the way of the program's end.
void TestGuiMessageBoxes::boxWithoutWaitingClosesLikeOk()
{
    QFETCH(QString, details);
    QFETCH(bool, withAction);
    GuiMessageBoxes boxes;
    const QString key = QStringLiteral("outcome");
    int runs = 0;
    BoxAction action;
    if (withAction)
        action = {QStringLiteral("Open &Sets..."), [&] { ++runs; }};
    boxes.showWithoutWaiting(key, QStringLiteral("No sets."), details, MessageIcon::Information, action);
    QPointer<QMessageBox> box = visibleBoxes().value(0);
    QVERIFY(box);
    // close() returns true when the box accepted the close event.
    QVERIFY(box->close());
    QVERIFY(!boxes.isOpen(key));
    QTRY_VERIFY(!box);
    // The short wait lets any late call surface: closing must never run the action.
    QTest::qWait(10);
    QCOMPARE(runs, 0);
}

QTEST_MAIN(TestGuiMessageBoxes)
#include "test_guimessageboxes.moc"
