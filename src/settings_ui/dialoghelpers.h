#pragma once

#include <QTreeWidget>
#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

// The dialog leaves only through its buttons: no close button, close events and Alt+F4
// ignored (Escape still reaches a Cancel button).
void removeCloseCommand(QWidget *window);
// Full-row selection and the look of the program's list views.
void setListViewStyle(QTreeWidget *listView);
// Sorts by the clicked column as text; the first click sorts ascending, every later click
// (on any column) flips the order.
void sortListView(QTreeWidget *listView, int column);
// Greys out an entry control (text box or drop-down list) or gives it back.
void setTextBoxDisabled(QWidget *control, bool disable);
// Check box states: 0 unchecked, 1 checked, 2 greyed.
int booleanToCheckBox(bool value);
bool checkBoxToBoolean(int state);
// The character to deliver for a typed one: digits pass, anything else becomes 0 (dropped).
int filterDigitKey(int &keyAscii);

// The 0/1/2 state of a check box, and the other way round.
int checkBoxState(const QCheckBox *checkBox);
void setCheckBoxState(QCheckBox *checkBox, int state);
bool checkBoxToBoolean(const QCheckBox *checkBox);

// Runs every character typed into the box through filterDigitKey. Keys that do not type a
// character keep working, whatever text the keyboard gives them: Delete, the arrows, Tab and
// Shift+Tab, Escape and Enter. Nothing but digits can be pasted or dropped in.
void acceptDigitsOnly(QLineEdit *box);

// Every change of the box's text leaves it without spaces at its start and end, and without
// control characters, which no path or pattern can carry into the set file.
void keepTrimmed(QLineEdit *box);
// The text as keepTrimmed leaves it.
QString trimmedEntry(const QString &text);
// For a path box: control characters never stay in it, but spaces at its start and end go
// only when the user leaves the box, so that "my docs" can be typed from left to right.
void trimOnLeaving(QLineEdit *box);

// An <img> for rich text that draws a vector picture at logicalSize, rendered for a screen of
// devicePixelRatio: a picture file would be scaled up from its own size and look blurred.
QString inlinePictureHtml(const QString &svgPath, const QSize &logicalSize, qreal devicePixelRatio,
                          const QString &style = QString());

// A new control of the given kind carrying its name, so that tests and help find it.
template <typename Widget, typename... Args> Widget *namedWidget(const QString &name, Args &&...args)
{
    auto *widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(name);
    return widget;
}

// Chains the window's controls for Tab in the order they are laid out: row by row from the top,
// and from left to right within a row. Controls added to a window later fall into place.
void setTabOrderByLayout(QWidget *window);
// Gives the focus to a control with the mark that shows where the keyboard is, as after Tab,
// even when the last thing the user did was a mouse click.
void giveVisibleFocus(QWidget *control);

// A push button that Enter presses only as its dialog decides: Qt's own habit of making the
// focused button the default one is off.
QPushButton *createDialogButton(const QString &name, const QString &text, QWidget *parent);
// The buttons at the foot of a dialog, to the right.
QHBoxLayout *okCancelRow(QPushButton *ok, QPushButton *cancel);

// A row of the program's list views. Rows compare by the text of the sort column, letter
// case ignored (ties by the exact text), so ids sort as text: 1, 10, 2.
class ListViewItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override;
};
