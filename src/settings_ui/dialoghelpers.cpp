/*
 * Helpers that set up dialogs and their controls. They remove the window's close command, style
 * and sort list views, grey text boxes and convert check box states to and from 0, 1 and 2. They
 * also limit boxes to digits, clean entries of control characters and end spaces, embed an SVG as
 * an inline PNG and order Tab by position on screen. The event filters, validators and connections
 * they add are parented to the control they serve, so they go with it. A list view's sort state
 * lives in dynamic properties on the view.
 */
#include "dialoghelpers.h"

#include "fontscale.h"
#include "windowbuttons.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <functional>

namespace {

// Where a list view keeps its own sort state: the header's indicator is flipped by the
// header itself before the click reaches sortListView, so it cannot be the record.
const char *const kSortedProperty = "folvexSorted";
const char *const kSortOrderProperty = "folvexSortOrder";

// The gap between the buttons at the foot of a dialog.
constexpr int kDialogButtonSpacing = 10;

// Refuses the window system's close requests (title bar, Alt+F4). The dialog's own
// accept() and reject() still close it: Qt eats the close event they send before it gets here.
class CloseCommandBlocker : public QObject
{
public:
    using QObject::QObject;

protected:
    // Only spontaneous close events, those from the window system, are refused. Alt+F4 is also
    // eaten as a key press before it can become one.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Keys that must reach the box even though their text is a control character.
bool passesUnfiltered(int key)
{
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;
    default: return false;
    }
}

class DigitKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    // Eats the Paste shortcut and any key whose text holds a non-digit. Keys with no text, such as
    // the arrows, pass through. Returning true stops the key from reaching the box.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste))
            return true;
        // These keys carry a control character as their text on a real keyboard, yet they do
        // not type it: they delete, move the focus, or press Cancel or a button.
        if (passesUnfiltered(key->key()))
            return false;
        const QString text = key->text();
        if (text.isEmpty())
            return false;
        for (const QChar c : text) {
            // A copy, since filterDigitKey takes a reference and may set it to 0.
            int code = c.unicode();
            if (filterDigitKey(code) == 0)
                return true;
        }
        return false;
    }
};

} // namespace

// Removes the close button, minimise, maximise and the system menu, keeping the title. In Qt,
// setWindowFlags hides a window that is showing, so this belongs before the window is shown.
void removeCloseCommand(QWidget *window)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags &= ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint);
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    window->setWindowFlags(flags);
    window->installEventFilter(new CloseCommandBlocker(window));
    offerTitleBarButtons(window, TitleBarButtons::None);
}

// Full-row single selection, with no tree decoration or expansion, so the tree widget acts as a
// plain list. Columns can be moved and clicked, and the last one does not stretch.
void setListViewStyle(QTreeWidget *listView)
{
    listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView->setSelectionMode(QAbstractItemView::SingleSelection);
    listView->setAllColumnsShowFocus(true);
    listView->setRootIsDecorated(false);
    listView->setItemsExpandable(false);
    listView->setUniformRowHeights(true);
    listView->header()->setSectionsMovable(true);
    listView->header()->setSectionsClickable(true);
    listView->header()->setStretchLastSection(false);
}

// The first call sorts ascending. Every later call flips the stored order whatever the column, so
// clicking column 2 after column 1 was sorted ascending gives column 2 descending.
void sortListView(QTreeWidget *listView, int column)
{
    Qt::SortOrder order = Qt::AscendingOrder;
    if (listView->property(kSortedProperty).toBool()) {
        const auto previous = static_cast<Qt::SortOrder>(listView->property(kSortOrderProperty).toInt());
        order = previous == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
    }
    listView->setProperty(kSortedProperty, true);
    listView->setProperty(kSortOrderProperty, static_cast<int>(order));
    listView->header()->setSortIndicatorShown(true);
    listView->header()->setSortIndicator(column, order);
    listView->setSortingEnabled(true);
    listView->sortByColumn(column, order);
}

// Sets the Base colour in all three colour groups: the standard button colour when disabling, the
// standard base colour when enabling. A disabled box thus looks like a button face, whatever the
// style does for disabled widgets.
void setTextBoxDisabled(QWidget *control, bool disable)
{
    const QPalette standard = QApplication::palette(control);
    QPalette palette = control->palette();
    const QColor background = standard.color(disable ? QPalette::Button : QPalette::Base);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, background);
    control->setPalette(palette);
    control->setEnabled(!disable);
}

int booleanToCheckBox(bool value)
{
    return value ? 1 : 0;
}

// Only 1 is true; a partly checked 2 counts as false.
bool checkBoxToBoolean(int state)
{
    return state == 1;
}

int filterDigitKey(int &keyAscii)
{
    // Any non-digit is zeroed and 0 returned. A digit returns its character code, for example 48
    // for "0", so 0 means only "refused".
    if (keyAscii < '0' || keyAscii > '9') {
        keyAscii = 0;
        return 0;
    }
    return keyAscii;
}

int checkBoxState(const QCheckBox *checkBox)
{
    switch (checkBox->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    case Qt::Unchecked: break;
    }
    return 0;
}

void setCheckBoxState(QCheckBox *checkBox, int state)
{
    // Tristate is turned on for state 2 but never turned off for the others.
    if (state == 2)
        checkBox->setTristate(true);
    checkBox->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

bool checkBoxToBoolean(const QCheckBox *checkBox)
{
    return checkBoxToBoolean(checkBoxState(checkBox));
}

// Digits only, enforced four ways: typed keys are filtered, the validator holds the text, there is
// no context menu with Paste, and drops are refused.
void acceptDigitsOnly(QLineEdit *box)
{
    box->installEventFilter(new DigitKeyFilter(box));
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
}

namespace {

// Drops every character below 0x20, including tab and newline, and 0x7F. All others stay.
QString withoutControlCharacters(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            result.append(c);
    }
    return result;
}

// Replaces the box's text by its cleaned form, keeping the cursor where the user was typing,
// less what went before it.
void cleanBox(QLineEdit *box, const std::function<QString(const QString &)> &clean)
{
    const QString text = box->text();
    const QString cleaned = clean(text);
    if (cleaned == text)
        return;
    // The text before the cursor is cleaned with an "x" appended, and the result's length less 1
    // is the new cursor. The "x" keeps spaces just before the cursor from being trimmed as if they
    // ended the text. For example, " ab|c" gives "abx", so the cursor lands at 2, after "ab".
    const qsizetype cursor = clean(text.left(box->cursorPosition()) + QLatin1Char('x')).size() - 1;
    box->setText(cleaned);
    box->setCursorPosition(int(qBound<qsizetype>(0, cursor, cleaned.size())));
}

} // namespace

// Control characters go first; then only plain spaces are trimmed from both ends. For example,
// tab, space, "a b", space gives "a b".
QString trimmedEntry(const QString &text)
{
    const QString result = withoutControlCharacters(text);
    qsizetype start = 0;
    qsizetype end = result.size();
    while (start < end && result.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && result.at(end - 1) == QLatin1Char(' '))
        --end;
    return result.mid(start, end - start);
}

void keepTrimmed(QLineEdit *box)
{
    // Runs on every change, so spaces at either end disappear as soon as they are typed.
    QObject::connect(box, &QLineEdit::textChanged, box, [box] { cleanBox(box, trimmedEntry); });
}

// Control characters go as they are typed, but end spaces stay until editing finishes, on Return
// or when the box loses focus.
void trimOnLeaving(QLineEdit *box)
{
    QObject::connect(box, &QLineEdit::textChanged, box, [box] { cleanBox(box, withoutControlCharacters); });
    QObject::connect(box, &QLineEdit::editingFinished, box, [box] { cleanBox(box, trimmedEntry); });
}

QString inlinePictureHtml(const QString &svgPath, const QSize &logicalSize, qreal devicePixelRatio,
                          const QString &style)
{
    // The icon is rendered at logicalSize times devicePixelRatio pixels; for example, 16 by 16 at
    // ratio 2 gives a 32 by 32 image.
    const QImage picture = QIcon(svgPath).pixmap(logicalSize, devicePixelRatio).toImage();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The width and height are logical, so a high-DPI image is drawn at its logical size rather
    // than twice as large.
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\" style=\"%4\">")
        .arg(QString::fromLatin1(png.toBase64()))
        .arg(logicalSize.width())
        .arg(logicalSize.height())
        .arg(style);
}

void setTabOrderByLayout(QWidget *window)
{
    // Activating the layout first puts every control in its final place before positions are read.
    if (QLayout *layout = window->layout())
        layout->activate();
    QList<QWidget *> controls;
    // Counts only visible controls of this window that take Tab focus and have no focus proxy;
    // controls inside child windows are left out.
    for (QWidget *child : window->findChildren<QWidget *>()) {
        if (child->window() == window && !child->isHidden() && (child->focusPolicy() & Qt::TabFocus) &&
            !child->focusProxy())
            controls.append(child);
    }
    const auto placeOf = [window](const QWidget *control) {
        return QRect(control->mapTo(window, QPoint()), control->size());
    };
    std::stable_sort(controls.begin(), controls.end(), [&](const QWidget *a, const QWidget *b) {
        return placeOf(a).center().y() < placeOf(b).center().y();
    });
    // A row: the controls whose middles lie within the first one's height.
    QList<QWidget *> ordered;
    for (qsizetype start = 0; start < controls.size();) {
        const QRect first = placeOf(controls.at(start));
        qsizetype end = start + 1;
        // For example, a first control from y 10 to 30 has bottom 30: a control centred at 25
        // joins its row, and one centred at 40 starts the next row.
        while (end < controls.size() && placeOf(controls.at(end)).center().y() <= first.bottom())
            ++end;
        QList<QWidget *> row = controls.mid(start, end - start);
        std::stable_sort(row.begin(), row.end(),
                         [&](const QWidget *a, const QWidget *b) { return placeOf(a).x() < placeOf(b).x(); });
        ordered.append(row);
        start = end;
    }
    // Chains each control to the next in reading order: top to bottom by rows, left to right
    // within a row.
    for (qsizetype i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered.at(i - 1), ordered.at(i));
}

void giveVisibleFocus(QWidget *control)
{
    if (!control)
        return;
    // This attribute makes styles draw the focus frame as if the keyboard had moved the focus. A
    // null control is ignored.
    control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(Qt::OtherFocusReason);
    control->update();
}

QPushButton *createDialogButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = namedWidget<QPushButton>(name, text, parent);
    // Not auto-default, so focus alone never makes it the button Return presses.
    button->setAutoDefault(false);
    button->setMinimumWidth(FontScale(button).x(88));
    return button;
}

QHBoxLayout *okCancelRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    // Set here, not taken from the dialog's layout, which may pack its other parts closer.
    row->setSpacing(kDialogButtonSpacing);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Compares the texts in the sort column, case-insensitive first. Names equal but for case are then
// ordered case-sensitively, so the order stays fixed.
bool ListViewItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QString mine = text(column);
    const QString theirs = other.text(column);
    const int folded = mine.compare(theirs, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : mine < theirs;
}
