#include "appfont.h"
#include "guimessageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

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
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        look(box);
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
    void detailsHaveRoomAndTheBoxGrows();
    void detailsListTakesThePane_data();
    void detailsListTakesThePane();
    void unfoldedBoxStaysOnTheScreen_data();
    void unfoldedBoxStaysOnTheScreen();
    void boxWithoutWaitingOffersAnAction();
    void boxWithoutWaitingBlocksNothing();
    void boxWithoutWaitingTakesTheNewerText();
    void boxWithoutWaitingClosesLikeOk_data();
    void boxWithoutWaitingClosesLikeOk();
};

namespace {

// The message boxes on the screen.
QList<QMessageBox *> visibleBoxes()
{
    QList<QMessageBox *> found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            found.append(box);
    }
    return found;
}

// The details of a run that could not copy 500 files.
QString manyFailures()
{
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines
            << QStringLiteral("Could not copy /home/ann/photos/%1.jpg to /media/stick/photos/%1.jpg").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// Unfolds the box's details with its "Show Details..." button; the list of the details, or
// null where the box has none.
QTextEdit *unfoldDetails(QMessageBox *box)
{
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::ActionRole)
            button->click();
    }
    return box->findChild<QTextEdit *>();
}

} // namespace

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
    dialog->setGeometry(500, 300, 300, 200);
    QWidget splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    GuiMessageBoxes boxes;
    boxes.setParentWindow(&main);

    if (situation != QLatin1String("main hidden")) {
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }
    if (situation.startsWith(QLatin1String("dialog")) || situation.startsWith(QLatin1String("modal"))) {
        dialog->setModal(situation.startsWith(QLatin1String("modal")));
        dialog->show();
        dialog->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
    } else if (situation == QLatin1String("splash active")) {
        splash.show();
        splash.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &splash);
    }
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
        QCOMPARE(box->windowHandle()->transientParent(), expected->windowHandle());
        QCOMPARE(box->windowIcon().cacheKey(), main.windowIcon().cacheKey());
        QVERIFY(expected->geometry().contains(box->geometry().center()));
    });
    QVERIFY(looked);
}

void TestGuiMessageBoxes::withdrawTakesBackOneQuestion()
{
    GuiMessageBoxes boxes;
    const QString question = QStringLiteral("Are you sure?");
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

void TestGuiMessageBoxes::detailsHaveRoomAndTheBoxGrows()
{
    GuiMessageBoxes boxes;
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines << QStringLiteral(
                     "Could not copy /home/ann/photos/%1.jpg to /media/stick/photos/%1.jpg - No space "
                     "left on device")
                     .arg(i);
    int linesShown = 0;
    bool grows = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QTextEdit *details = unfoldDetails(box);
        QVERIFY(details);
        const int lineSpacing = details->fontMetrics().lineSpacing();
        // The box lays itself out anew over a few turns of the event loop.
        for (int turn = 0; turn < 50 && details->viewport()->height() < 10 * lineSpacing; ++turn)
            QTest::qWait(20);
        QVERIFY(details->isVisible());
        linesShown = details->viewport()->height() / lineSpacing;
        const QSize before = box->size();
        box->resize(before + QSize(200, 200));
        QApplication::processEvents();
        grows = box->width() > before.width() && box->height() > before.height() &&
                details->height() > linesShown * details->fontMetrics().lineSpacing();
        box->button(QMessageBox::Ok)->click();
    });
    boxes.showWithDetails(
        QStringLiteral("Folvex encountered errors while performing the synchronization operation."),
        lines.join(QLatin1Char('\n')), MessageIcon::Information, MessageButtons::Ok);
    QVERIFY2(linesShown >= 10, qPrintable(QString::number(linesShown)));
    QVERIFY(grows);
}

void TestGuiMessageBoxes::detailsListTakesThePane_data()
{
    addFontSizeRows();
}

// The outcome box of a run with many failures, its details unfolded: the pane below the
// buttons holds its separator line and the list, and nothing else, at every font size; a
// larger box gives all of its new room to the list.
void TestGuiMessageBoxes::detailsListTakesThePane()
{
    QFETCH(int, points);
    const AppFont appFont(points);
    GuiMessageBoxes boxes;
    const QString key = QStringLiteral("outcome");
    boxes.showWithoutWaiting(key, QStringLiteral("Folvex encountered errors."), manyFailures(),
                             MessageIcon::Information);
    QPointer<QMessageBox> box = visibleBoxes().value(0);
    QVERIFY(box);
    const auto closeBox = qScopeGuard([&] {
        if (box)
            box->close();
    });
    QTextEdit *list = unfoldDetails(box);
    QVERIFY(list);
    QTRY_VERIFY(list->isVisible());
    QWidget *pane = list->parentWidget();
    QFrame *separator = nullptr;
    for (auto *frame : pane->findChildren<QFrame *>(Qt::FindDirectChildrenOnly)) {
        if (frame != list && frame->frameShape() == QFrame::HLine)
            separator = frame;
    }
    QVERIFY(separator);
    const int spacing = qMax(0, pane->layout()->spacing());
    // What the user sees: an empty band between the separator and the list, the list's end
    // cut off by the pane, or room left below the pane.
    const auto measured = [&] {
        const int listTop = separator->geometry().bottom() + 1 + spacing;
        const int boxBottom = box->height() - box->layout()->contentsMargins().bottom();
        return QStringLiteral("band above the list %1 px, list cut off by %2 px, room below the pane %3 px")
            .arg(list->y() - listTop)
            .arg(list->geometry().bottom() - pane->rect().bottom())
            .arg(boxBottom - pane->mapTo(box, QPoint(0, pane->height())).y());
    };
    const QString fitting =
        QStringLiteral("band above the list 0 px, list cut off by 0 px, room below the pane 0 px");
    // The box lays itself out anew over a few turns of the event loop, giving the list room for
    // many lines.
    QTRY_VERIFY(list->height() >= 10 * list->fontMetrics().lineSpacing());
    QApplication::processEvents();
    QCOMPARE(measured(), fitting);

    const int listHeight = list->height();
    box->resize(box->size() + QSize(0, 200));
    QApplication::processEvents();
    QCOMPARE(measured(), fitting);
    QCOMPARE(list->height(), listHeight + 200);
}

void TestGuiMessageBoxes::unfoldedBoxStaysOnTheScreen_data()
{
    addFontSizeRows();
}

// The outcome box standing at the screen's right edge unfolds its details inside the screen,
// however large the font: its buttons and the list's end stay in sight.
void TestGuiMessageBoxes::unfoldedBoxStaysOnTheScreen()
{
    QFETCH(int, points);
    const AppFont appFont(points);
    GuiMessageBoxes boxes;
    boxes.showWithoutWaiting(QStringLiteral("outcome"), QStringLiteral("Folvex encountered errors."),
                             manyFailures(), MessageIcon::Information);
    QPointer<QMessageBox> box = visibleBoxes().value(0);
    QVERIFY(box);
    const auto closeBox = qScopeGuard([&] {
        if (box)
            box->close();
    });
    const QRect room = box->screen()->availableGeometry();
    box->move(room.right() + 1 - box->frameGeometry().width(), room.top() + room.height() / 4);
    QTextEdit *list = unfoldDetails(box);
    QVERIFY(list);
    QTRY_VERIFY(list->height() >= 10 * list->fontMetrics().lineSpacing());
    QApplication::processEvents();
    QVERIFY2(room.contains(box->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                                 .arg(box->frameGeometry().x())
                                                                 .arg(box->frameGeometry().y())
                                                                 .arg(box->frameGeometry().width())
                                                                 .arg(box->frameGeometry().height())
                                                                 .arg(room.width())
                                                                 .arg(room.height())));
}

void TestGuiMessageBoxes::boxWithoutWaitingOffersAnAction()
{
    GuiMessageBoxes boxes;
    const QString key = QStringLiteral("outcome");
    int runs = 0;
    boxes.showWithoutWaiting(key, QStringLiteral("No sets."), QString(), MessageIcon::Information,
                             {QStringLiteral("Open &Sets..."), [&] { ++runs; }});
    QPointer<QMessageBox> box = visibleBoxes().value(0);
    QVERIFY(box);
    auto *action = box->findChild<QPushButton *>(QStringLiteral("cmdBoxAction"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Open &Sets..."));
    QVERIFY(box->button(QMessageBox::Ok));
    // A newer text without an action takes the button away.
    boxes.showWithoutWaiting(key, QStringLiteral("It failed."), QString(), MessageIcon::Information);
    QTRY_VERIFY(!box->findChild<QPushButton *>(QStringLiteral("cmdBoxAction")));
    boxes.showWithoutWaiting(key, QStringLiteral("No sets."), QString(), MessageIcon::Information,
                             {QStringLiteral("Open &Sets..."), [&] { ++runs; }});
    action = box->findChild<QPushButton *>(QStringLiteral("cmdBoxAction"));
    QVERIFY(action);
    action->click();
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
    QVERIFY(box->close());
    QVERIFY(!boxes.isOpen(key));
    QTRY_VERIFY(!box);
    QTest::qWait(10);
    QCOMPARE(runs, 0);
}

QTEST_MAIN(TestGuiMessageBoxes)
#include "test_guimessageboxes.moc"
