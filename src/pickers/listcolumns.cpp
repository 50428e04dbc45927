/*
 * Keeps the columns of a tree widget inside its visible width and shows the whole text of cut
 * cells as tooltips. keepColumnsInSight attaches a ColumnsInSight child to the list, and that
 * child re-sizes the columns on each viewport resize. columnsFitted stores the list's current
 * column widths as the wanted ones, then finds that child by its object name and applies them at
 * once. apply keeps the visible non-shrinkable columns at their wanted widths and shares whatever
 * room is left among the visible shrinkable ones. Until columnsFitted has run, apply changes
 * nothing, because no widths are stored.
 */
#include "listcolumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Stored on the list itself as a QVariantList with one int per column, so that it outlives any
// single apply.
const char *const kWantedWidthsProperty = "folvexWantedWidths";
// The name by which columnsFitted finds the list's ColumnsInSight child again.
const QString kInSightName = QStringLiteral("folvexColumnsInSight");

// The room a cell's text gets beside the text itself, as the view's style draws it.
int cellPadding(const QTreeWidget *list)
{
    // Example: a focus-frame margin of 2 gives 2 * (2 + 1) = 6 pixels.
    return 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
}

class ColumnsInSight : public QObject
{
public:
    // The child is parented to the list, so it goes away with it. It watches the viewport because
    // the viewport's width is the room the columns have.
    ColumnsInSight(QTreeWidget *list, QList<int> shrinkable)
        : QObject(list), m_list(list), m_shrinkable(std::move(shrinkable))
    {
        setObjectName(kInSightName);
        list->viewport()->installEventFilter(this);
    }

    void apply()
    {
        const QVariantList wanted = m_list->property(kWantedWidthsProperty).toList();
        // Widths that no longer match the list's columns are ignored, and the columns keep what
        // they have.
        if (wanted.size() != m_list->columnCount())
            return;
        QList<int> widths;
        int fixed = 0;
        int shrinkableWanted = 0;
        for (int column = 0; column < wanted.size(); ++column) {
            widths.append(wanted.at(column).toInt());
            // A hidden column keeps its stored width but counts toward neither sum.
            if (m_list->isColumnHidden(column))
                continue;
            (m_shrinkable.contains(column) ? shrinkableWanted : fixed) += widths.at(column);
        }
        // This can be negative when the fixed columns alone are wider than the viewport.
        const int room = m_list->viewport()->width() - fixed;
        // When everything fits, every column gets back its full wanted width, so a list that grows
        // undoes earlier shrinking.
        if (shrinkableWanted > room) {
            // The narrower paths are shown whole where they fit in an even share of the room;
            // the wider ones share what is left evenly, each keeping at least its header's width.
            QList<int> visible;
            for (const int column : m_shrinkable)
                if (!m_list->isColumnHidden(column))
                    visible.append(column);
            // Narrowest first: a narrow column takes less than its fair share and leaves the rest
            // to the wider columns after it.
            std::sort(visible.begin(), visible.end(),
                      [&widths](int a, int b) { return widths.at(a) < widths.at(b); });
            int left = qMax(room, 0);
            for (qsizetype i = 0; i < visible.size(); ++i) {
                const int column = visible.at(i);
                // Example: with room 300 and wanted widths 50, 200 and 400, the fair shares are
                // 100, 125 and 125. The columns get 50, 125 and 125, as long as no header is
                // wider.
                const int fair = left / int(visible.size() - i);
                // The floor is the header width, but never more than the wanted width. The columns
                // may therefore add up to more than the room.
                widths[column] =
                    qMax(qMin(headerWidth(column), widths.at(column)), qMin(widths.at(column), fair));
                // Clamped at zero, so that later columns get a fair share of 0 and drop to their
                // header floor.
                left = qMax(left - widths.at(column), 0);
            }
        }
        for (int column = 0; column < widths.size(); ++column)
            m_list->setColumnWidth(column, widths.at(column));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            apply();
        // The resize is not consumed, so the viewport still handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    int headerWidth(int column) const
    {
        return m_list->fontMetrics().horizontalAdvance(m_list->headerItem()->text(column)) +
               cellPadding(m_list) +
               m_list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_list) * 2;
    }

    QTreeWidget *m_list;
    QList<int> m_shrinkable;
};

class CutCellTips : public QObject
{
public:
    explicit CutCellTips(QTreeWidget *list) : QObject(list), m_list(list)
    {
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QObject::eventFilter(watched, event);
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_list->indexAt(help->pos());
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = m_list->visualRect(index);
        // An empty spot gives an invalid index, and the tooltip is hidden.
        if (index.isValid() &&
            m_list->fontMetrics().horizontalAdvance(text) + cellPadding(m_list) > cell.width())
            QToolTip::showText(help->globalPos(), text, m_list->viewport(), cell);
        else
            QToolTip::hideText();
        // Every tooltip event on the viewport is consumed, so the view's own item tooltips never
        // appear there.
        return true;
    }

private:
    QTreeWidget *m_list;
};

} // namespace

void keepColumnsInSight(QTreeWidget *list, const QList<int> &shrinkable)
{
    // Eliding in the middle keeps both the start and the end of a cut path visible.
    list->setTextElideMode(Qt::ElideMiddle);
    new ColumnsInSight(list, shrinkable);
}

void columnsFitted(QTreeWidget *list)
{
    QVariantList widths;
    for (int column = 0; column < list->columnCount(); ++column)
        widths.append(list->columnWidth(column));
    list->setProperty(kWantedWidthsProperty, widths);
    // Without keepColumnsInSight there is no child, and only the widths are stored.
    if (auto *inSight = list->findChild<QObject *>(kInSightName, Qt::FindDirectChildrenOnly))
        static_cast<ColumnsInSight *>(inSight)->apply();
}

void showCutCellsAsTooltips(QTreeWidget *list)
{
    new CutCellTips(list);
}
