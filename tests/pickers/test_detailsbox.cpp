#include "appfont.h"
#include "guimessageboxes.h"
#include "messageboxlookup.h"

#include <QFrame>
#include <QLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>

// The details of a message box, as the outcome of a run with many failed files shows them.
class TestDetailsBox : public QObject
{
    Q_OBJECT
private slots:
    void detailsHaveRoomAndTheBoxGrows();
    void detailsListTakesThePane_data();
    void detailsListTakesThePane();
    void unfoldedBoxStaysOnTheScreen_data();
    void unfoldedBoxStaysOnTheScreen();
};

void TestDetailsBox::detailsHaveRoomAndTheBoxGrows()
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

void TestDetailsBox::detailsListTakesThePane_data()
{
    addFontSizeRows();
}

// The outcome box of a run with many failures, its details unfolded: the pane below the
// buttons holds its separator line and the list, and nothing else, at every font size; a
// larger box gives all of its new room to the list.
void TestDetailsBox::detailsListTakesThePane()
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

void TestDetailsBox::unfoldedBoxStaysOnTheScreen_data()
{
    addFontSizeRows();
}

// The outcome box standing at the screen's right edge unfolds its details inside the screen,
// however large the font: its buttons and the list's end stay in sight.
void TestDetailsBox::unfoldedBoxStaysOnTheScreen()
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

QTEST_MAIN(TestDetailsBox)
#include "test_detailsbox.moc"
