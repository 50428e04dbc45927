#include "dialoghelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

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
            int code = c.unicode();
            if (filterDigitKey(code) == 0)
                return true;
        }
        return false;
    }
};

} // namespace

void removeCloseCommand(QWidget *window)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags &= ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint);
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    window->setWindowFlags(flags);
    window->installEventFilter(new CloseCommandBlocker(window));
}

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

bool checkBoxToBoolean(int state)
{
    return state == 1;
}

int filterDigitKey(int &keyAscii)
{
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
    if (state == 2)
        checkBox->setTristate(true);
    checkBox->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

bool checkBoxToBoolean(const QCheckBox *checkBox)
{
    return checkBoxToBoolean(checkBoxState(checkBox));
}

void acceptDigitsOnly(QLineEdit *box)
{
    box->installEventFilter(new DigitKeyFilter(box));
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
}

QString trimmedEntry(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            result.append(c);
    }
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
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString &text) {
        const QString trimmed = trimmedEntry(text);
        if (trimmed == text)
            return;
        // Keep the cursor where the user was typing, less what went before it.
        const qsizetype cursor = trimmedEntry(text.left(box->cursorPosition()) + QLatin1Char('x')).size() - 1;
        box->setText(trimmed);
        box->setCursorPosition(int(qBound<qsizetype>(0, cursor, trimmed.size())));
    });
}

QPushButton *createDialogButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = namedWidget<QPushButton>(name, text, parent);
    button->setAutoDefault(false);
    button->setMinimumWidth(88);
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

bool ListViewItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QString mine = text(column);
    const QString theirs = other.text(column);
    const int folded = mine.compare(theirs, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : mine < theirs;
}
