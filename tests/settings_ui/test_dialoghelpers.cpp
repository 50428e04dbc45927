/*
 * Exercises the shared dialog helpers on bare Qt widgets, each test building only the widgets it
 * needs, calling one helper and then checking the widget's state, text, palette or focus. Keys are
 * sent through QTest, often with the text a real keyboard attaches, because the helpers' filters
 * react to that text as well as to the key code. Widgets whose behaviour depends on focus,
 * geometry or window-system events are shown and waited on before any input. Two private helpers
 * build a two-column list and read its first column back, so sort results can be compared as plain
 * string lists.
 */
#include "dialoghelpers.h"
#include "settingstesting.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

class TestDialogHelpers : public QObject
{
    Q_OBJECT

private slots:
    void filterDigitKey_data();
    void filterDigitKey();
    void checkBoxStates();
    void sortListViewFlipsOnEveryClick();
    void sortListViewComparesIdsAsText();
    void sortListViewKeepsAddedRowsSorted();
    void listViewStyle();
    void removeCloseCommandRefusesTheWindowSystemsClose();
    void removeCloseCommandLetsTheButtonsClose();
    void setTextBoxDisabled_data();
    void setTextBoxDisabled();
    void digitBoxes_data();
    void digitBoxes();
    void digitBoxesLetEnterThrough_data();
    void digitBoxesLetEnterThrough();
    void keepTrimmed_data();
    void keepTrimmed();
    void trimOnLeaving_data();
    void trimOnLeaving();
    void tabOrderFollowsTheLayout();
    void inlinePictureIsDrawnForTheScreen_data();
    void inlinePictureIsDrawnForTheScreen();

private:
    static QTreeWidget *listOf(const QStringList &ids, QWidget *parent = nullptr);
    static QStringList column0(const QTreeWidget *list);
};

// Codes are raw character values, named by their rows. '/' and ':' sit just outside '0' to '9', so
// the rows check that only the ten digits pass.
void TestDialogHelpers::filterDigitKey_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("delivered");
    QTest::newRow("0") << int('0') << int('0');
    QTest::newRow("5") << int('5') << int('5');
    QTest::newRow("9") << int('9') << int('9');
    QTest::newRow("backspace") << 8 << 0;
    QTest::newRow("ctrl+c") << 3 << 0;
    QTest::newRow("ctrl+v") << 22 << 0;
    QTest::newRow("letter") << int('a') << 0;
    QTest::newRow("space") << int(' ') << 0;
    QTest::newRow("minus") << int('-') << 0;
    QTest::newRow("point") << int('.') << 0;
    QTest::newRow("slash, just below 0") << int('/') << 0;
    QTest::newRow("colon, just above 9") << int(':') << 0;
}

void TestDialogHelpers::filterDigitKey()
{
    QFETCH(int, typed);
    QFETCH(int, delivered);
    // The helper takes the code by reference. It returns the delivered code and also writes it
    // back, with 0 meaning the key is swallowed.
    int code = typed;
    QCOMPARE(::filterDigitKey(code), delivered);
    QCOMPARE(code, delivered);
}

void TestDialogHelpers::checkBoxStates()
{
    // The helpers use their own numbering, in which true maps to 1 and false to 0. State 2 is a
    // third state that never counts as true.
    QCOMPARE(booleanToCheckBox(true), 1);
    QCOMPARE(booleanToCheckBox(false), 0);
    QVERIFY(checkBoxToBoolean(1));
    QVERIFY(!checkBoxToBoolean(0));
    QVERIFY(!checkBoxToBoolean(2));

    QCheckBox box;
    // Each of the three states survives a set-then-read round trip on a real QCheckBox, and only
    // state 1 reads as true through the widget overload.
    for (int state : {0, 1, 2}) {
        setCheckBoxState(&box, state);
        QCOMPARE(checkBoxState(&box), state);
        QCOMPARE(checkBoxToBoolean(&box), state == 1);
    }
}

// Builds a two-column list holding each id in column 0 and "name <id>" in column 1, in the given
// order. With no parent, the caller owns the list and must delete it.
QTreeWidget *TestDialogHelpers::listOf(const QStringList &ids, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setColumnCount(2);
    for (const QString &id : ids)
        list->addTopLevelItem(new ListViewItem(QStringList{id, QStringLiteral("name ") + id}));
    return list;
}

// Reads column 0 top to bottom, which gives the row order after a sort.
QStringList TestDialogHelpers::column0(const QTreeWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts.append(list->topLevelItem(row)->text(0));
    return texts;
}

void TestDialogHelpers::sortListViewFlipsOnEveryClick()
{
    QTreeWidget list;
    list.setColumnCount(2);
    list.addTopLevelItem(new ListViewItem(QStringList{QStringLiteral("2"), QStringLiteral("b")}));
    list.addTopLevelItem(new ListViewItem(QStringList{QStringLiteral("1"), QStringLiteral("c")}));
    list.addTopLevelItem(new ListViewItem(QStringList{QStringLiteral("3"), QStringLiteral("a")}));

    // The first click on column 0 sorts ascending: 1, 2, 3.
    sortListView(&list, 0);
    QCOMPARE(column0(&list), QStringList({"1", "2", "3"}));
    QCOMPARE(list.header()->sortIndicatorOrder(), Qt::AscendingOrder);

    // Another column: sorted by it, and the order flips to descending.
    sortListView(&list, 1);
    // Descending by column 1 orders c, b, a, whose ids are 1, 2, 3, so column 0 reads the same as
    // before.
    QCOMPARE(column0(&list), QStringList({"1", "2", "3"}));
    QCOMPARE(list.header()->sortIndicatorSection(), 1);
    QCOMPARE(list.header()->sortIndicatorOrder(), Qt::DescendingOrder);

    // Clicking the same column again flips it to ascending: a, b, c, whose ids are 3, 2, 1.
    sortListView(&list, 1);
    QCOMPARE(column0(&list), QStringList({"3", "2", "1"}));
    QCOMPARE(list.header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

void TestDialogHelpers::sortListViewComparesIdsAsText()
{
    // Ids compare as text, not numbers. "10" sorts before "2" because '1' is less than '2' at the
    // first character.
    QScopedPointer<QTreeWidget> list(listOf({"2", "10", "1"}));
    sortListView(list.get(), 0);
    QCOMPARE(column0(list.get()), QStringList({"1", "10", "2"}));
}

void TestDialogHelpers::sortListViewKeepsAddedRowsSorted()
{
    QScopedPointer<QTreeWidget> list(listOf({"b", "d"}));
    // Two clicks on the same column leave it descending, and the header keeps that column and
    // order.
    sortListView(list.get(), 0);
    sortListView(list.get(), 0);
    list->addTopLevelItem(new ListViewItem(QStringList{QStringLiteral("c"), QString()}));
    // Re-sorting with the list's own sort column and indicator order places the added "c" between
    // the others: d, c, b.
    list->sortItems(list->sortColumn(), list->header()->sortIndicatorOrder());
    QCOMPARE(column0(list.get()), QStringList({"d", "c", "b"}));
}

void TestDialogHelpers::listViewStyle()
{
    QScopedPointer<QTreeWidget> list(listOf({"1", "2"}));
    setListViewStyle(list.get());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(list->header()->sectionsMovable());
    QVERIFY(list->header()->sectionsClickable());

    list->resize(300, 200);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    // The click lands on the second row's second column. With whole-row selection, one item is
    // selected, but both of its cells count as selected indexes.
    const QRect secondCell = list->visualRect(list->model()->index(1, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, secondCell.center());
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(0), QStringLiteral("2"));
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), 2);
}

void TestDialogHelpers::removeCloseCommandRefusesTheWindowSystemsClose()
{
    QDialog dialog;
    removeCloseCommand(&dialog);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The window system's close request (title bar, Alt+F4 through the window manager).
    QCloseEvent request;
    // Marks the event as spontaneous, as one from the window system would be. notify then delivers
    // it to the dialog just like a user's close request.
    QSpontaneKeyEvent::setSpontaneous(&request);
    qApp->notify(&dialog, &request);
    // The close event ends up ignored and the dialog stays visible.
    QVERIFY(!request.isAccepted());
    QVERIFY(dialog.isVisible());

    // Alt+F4 sent straight to the dialog must not close it either.
    QTest::keyClick(&dialog, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(dialog.isVisible());
}

void TestDialogHelpers::removeCloseCommandLetsTheButtonsClose()
{
    QDialog dialog;
    removeCloseCommand(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // accept and Escape, which QDialog maps to reject, still close the dialog and set the matching
    // result.
    dialog.accept();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestDialogHelpers::setTextBoxDisabled_data()
{
    QTest::addColumn<bool>("comboBox");
    QTest::newRow("text box") << false;
    QTest::newRow("drop-down list") << true;
}

void TestDialogHelpers::setTextBoxDisabled()
{
    // The same checks run for a line edit and a combo box.
    QFETCH(bool, comboBox);
    QScopedPointer<QWidget> control(comboBox ? static_cast<QWidget *>(new QComboBox)
                                             : static_cast<QWidget *>(new QLineEdit(QStringLiteral("15"))));
    // The application palette for this widget type, taken before any change, is the reference for
    // both states.
    const QPalette standard = QApplication::palette(control.get());

    ::setTextBoxDisabled(control.get(), true);
    QVERIFY(!control->isEnabled());
    // When disabled, the base of the box is painted in the button colour.
    QCOMPARE(control->palette().color(QPalette::Disabled, QPalette::Base), standard.color(QPalette::Button));

    ::setTextBoxDisabled(control.get(), false);
    QVERIFY(control->isEnabled());
    // When enabled again, the base returns to the standard colour and the line edit keeps its
    // text.
    QCOMPARE(control->palette().color(QPalette::Active, QPalette::Base), standard.color(QPalette::Base));
    if (auto *box = qobject_cast<QLineEdit *>(control.get()))
        QCOMPARE(box->text(), QStringLiteral("15"));
}

// "typed" goes in through keyClicks one character at a time. "key", when not 0, is one extra key
// sent with keyText.
void TestDialogHelpers::digitBoxes_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    // The text a keyboard gives the key; QTest gives none by itself.
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("expected");

    QTest::newRow("digits are added") << "1" << 1 << false << "23" << 0 << ""
                                      << "123";
    QTest::newRow("letters are dropped") << "15" << 2 << false << "ab" << 0 << ""
                                         << "15";
    QTest::newRow("minus and point are dropped") << "15" << 2 << false << "-." << 0 << ""
                                                 << "15";
    // Backspace, carrying its "\b" text, is dropped, so "15" stays as it is.
    QTest::newRow("backspace is dropped") << "15" << 2 << false << "" << int(Qt::Key_Backspace) << "\b"
                                          << "15";
    // Delete is let through whether or not it carries text. With the cursor at 0, "15" becomes
    // "5".
    QTest::newRow("delete still works") << "15" << 0 << false << "" << int(Qt::Key_Delete) << ""
                                        << "5";
    QTest::newRow("delete with its text still works")
        << "15" << 0 << false << "" << int(Qt::Key_Delete) << "\x7f"
        << "5";
    // A digit typed over a full selection replaces it: "15" selected, then "7" typed, gives "7".
    QTest::newRow("typing over a selection") << "15" << 0 << true << "7" << 0 << ""
                                             << "7";
}

void TestDialogHelpers::digitBoxes()
{
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(bool, selectAll);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, keyText);
    QFETCH(QString, expected);

    QLineEdit box(start);
    acceptDigitsOnly(&box);
    // Shown and exposed so the box has a real window and the key events are handled as on screen.
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setCursorPosition(cursor);
    if (selectAll)
        box.selectAll();
    if (!typed.isEmpty())
        QTest::keyClicks(&box, typed);
    if (key != 0)
        QTest::sendKeyEvent(QTest::Click, &box, Qt::Key(key), keyText, Qt::NoModifier);
    QCOMPARE(box.text(), expected);
}

void TestDialogHelpers::digitBoxesLetEnterThrough_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestDialogHelpers::digitBoxesLetEnterThrough()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QDialog dialog;
    auto *box = new QLineEdit(QStringLiteral("15"), &dialog);
    auto *button = new QPushButton(QStringLiteral("OK"), &dialog);
    // A default button makes it visible whether Enter goes on to the dialog after the box has seen
    // it.
    button->setDefault(true);
    acceptDigitsOnly(box);
    QSignalSpy returned(box, &QLineEdit::returnPressed);
    QSignalSpy pressed(button, &QPushButton::clicked);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    box->setFocus();
    // Enter carries "\r", which is not a digit. It must still fire returnPressed and click the
    // default button, and leave the text unchanged.
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key(key), QStringLiteral("\r"),
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(returned.count(), 1);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(box->text(), QStringLiteral("15"));
}

void TestDialogHelpers::keepTrimmed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typedThere");
    QTest::addColumn<QString>("expected");
    // A cursor of -1 means there is no second step. Otherwise the cursor moves there and
    // typedThere is typed.
    QTest::newRow("a space typed at the end goes at once") << "my " << -1 << ""
                                                           << "my";
    // "a" is typed, the cursor goes to 0, and a space there would lead the text, so it is removed
    // at once.
    QTest::newRow("a space typed at the start goes") << "a" << 0 << " "
                                                     << "a";
    QTest::newRow("a space typed inside stays") << "myfile.txt" << 2 << " "
                                                << "my file.txt";
    // "ac" with the cursor at 1 and " b" typed gives "a bc". The space is inside the text, so it
    // stays, and the "b" follows it.
    QTest::newRow("typing goes on where the cursor was") << "ac" << 1 << " b"
                                                         << "a bc";
}

void TestDialogHelpers::keepTrimmed()
{
    QFETCH(QString, typed);
    QFETCH(int, cursor);
    QFETCH(QString, typedThere);
    QFETCH(QString, expected);
    QLineEdit box;
    ::keepTrimmed(&box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClicks(&box, typed);
    if (cursor >= 0) {
        box.setCursorPosition(cursor);
        QTest::keyClicks(&box, typedThere);
    }
    QCOMPARE(box.text(), expected);

    // Set from outside: spaces around and control characters go, which no set file can carry.
    box.setText(QStringLiteral(" /data/\x19x\n "));
    QCOMPARE(box.text(), QStringLiteral("/data/x"));
}

// Unlike keepTrimmed, spaces at either end survive while typing and go only when focus leaves. The
// first row shows that an inner space typed left to right is never cut.
void TestDialogHelpers::trimOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("whileTyping");
    QTest::addColumn<QString>("left");
    QTest::newRow("a path with a space, typed from left to right") << "/data/my docs/"
                                                                   << "/data/my docs/"
                                                                   << "/data/my docs/";
    QTest::newRow("a space at the end stays until the box is left") << "/data/my "
                                                                    << "/data/my "
                                                                    << "/data/my";
    QTest::newRow("spaces at the start go when the box is left") << "  /data/"
                                                                 << "  /data/"
                                                                 << "/data/";
}

void TestDialogHelpers::trimOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, whileTyping);
    QFETCH(QString, left);
    QDialog window;
    auto *box = new QLineEdit(&window);
    auto *next = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(next);
    ::trimOnLeaving(box);
    window.show();
    // Waits for an active window, not just an exposed one, so setFocus and the Tab focus change
    // take effect.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), whileTyping);
    // Tab, as a keyboard sends it: with its text.
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier);
    // Focus has moved on, so the helper let the Tab through.
    QVERIFY(next->hasFocus());
    QCOMPARE(box->text(), left);

    // Control characters never stay, which no set file can carry.
    box->setText(QStringLiteral("/da\x19ta/\n"));
    // The control characters go at once on setText, without the box being left: "/da\x19ta/\n"
    // becomes "/data/".
    QCOMPARE(box->text(), QStringLiteral("/data/"));
}

void TestDialogHelpers::tabOrderFollowsTheLayout()
{
    // Made in another order than they stand: bottom row first, right before left.
    QDialog window;
    auto *right2 = new QPushButton(QStringLiteral("right 2"), &window);
    auto *left2 = new QPushButton(QStringLiteral("left 2"), &window);
    auto *box = new QLineEdit(&window);
    auto *check = new QCheckBox(QStringLiteral("check"), &window);
    auto *rows = new QVBoxLayout(&window);
    rows->addWidget(box);
    auto *row = new QHBoxLayout;
    row->addWidget(left2);
    row->addWidget(right2);
    rows->addLayout(row);
    rows->addWidget(check);
    // Orders the tab chain by the layout's rows and, within a row, its columns, so creation order
    // no longer decides.
    setTabOrderByLayout(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QList<QWidget *> visited;
    // Four Tabs visit each control once, and the fourth wraps back to the line edit.
    for (int step = 0; step < 4; ++step) {
        visited << QApplication::focusWidget();
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_Tab, QStringLiteral("\t"),
                            Qt::NoModifier);
    }
    QCOMPARE(visited, (QList<QWidget *>{box, left2, right2, check}));
    QCOMPARE(QApplication::focusWidget(), box);
}

// Pixels are the 16 logical pixels times the ratio: 16, 24 and 32.
void TestDialogHelpers::inlinePictureIsDrawnForTheScreen_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("pixels");
    QTest::newRow("1x") << 1.0 << 16;
    QTest::newRow("1.5x") << 1.5 << 24;
    QTest::newRow("2x") << 2.0 << 32;
}

void TestDialogHelpers::inlinePictureIsDrawnForTheScreen()
{
    QFETCH(qreal, ratio);
    QFETCH(int, pixels);
    const QString html =
        inlinePictureHtml(QStringLiteral(":/icons/tray-quicksync.svg"), QSize(16, 16), ratio);
    // The HTML keeps the logical 16 by 16 size, while the image recovered from it by
    // inlinePictureOf must have the device pixel size.
    QVERIFY(html.contains(QStringLiteral("width=\"16\" height=\"16\"")));
    const QImage picture = inlinePictureOf(html);
    QCOMPARE(picture.size(), QSize(pixels, pixels));
}

QTEST_MAIN(TestDialogHelpers)
#include "test_dialoghelpers.moc"
