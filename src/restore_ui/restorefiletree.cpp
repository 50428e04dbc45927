/*
 * Shows a destination's kept files in a QTreeWidget, turning each relative path into a file row
 * under folder rows made on demand. fill builds every row outside the widget and hands them over
 * at once. showAsOf rewrites only the copy columns for another moment, and filter hides rows by
 * name, then hides folders left with nothing shown. Each file row stores its index into m_files
 * under FileIndexRole (-1 for folders). That index links the rows, m_fileItems and m_files, so
 * chosenPaths and currentFile can map rows back to files.
 */
#include "restorefiletree.h"

#include "relativetime.h"
#include "restoretexts.h"
#include "wildcard.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QLocale>
#include <QPalette>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

namespace {

// The file's position in the tree's list, or -1 for a folder.
constexpr int FileIndexRole = Qt::UserRole;
// What a column sorts by where its text would not: the copy's number, its time, its size.
constexpr int SortRole = Qt::UserRole + 1;

// A row that sorts folders before files, names as people read them, and copies, times and
// sizes by their values.
class FileRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // Folders go before files in both sort orders. For a descending sort, Qt asks whether the
    // right row is less than the left. So when ascending, a folder must be less than a file, and
    // when descending it must not be; comparing with the indicator order gives both.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // A row outside any tree compares by its name column.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const bool folder = data(0, FileIndexRole).toInt() < 0;
        const bool otherFolder = other.data(0, FileIndexRole).toInt() < 0;
        if (folder != otherFolder)
            return folder == (treeWidget()->header()->sortIndicatorOrder() == Qt::AscendingOrder);
        // Copy, time and size columns compare their SortRole numbers. Equal values, such as two
        // absent files that both hold 0, fall through to the name.
        if (column != 0) {
            const qint64 mine = data(column, SortRole).toLongLong();
            const qint64 theirs = other.data(column, SortRole).toLongLong();
            if (mine != theirs)
                return mine < theirs;
        }
        // Case is ignored first, so "apple" comes before "Banana". Only names equal except for
        // case, such as "Readme" and "readme", are then ordered case-sensitively, which keeps
        // their order fixed.
        const int order = text(0).compare(other.text(0), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : text(0) < other.text(0);
    }
};

// Writes the three copy columns that start at firstColumn: the caption, the time and the size. An
// absent copy stores number 0, time 0 and size -1, so it sorts below a present copy of 0 bytes.
void showCopy(QTreeWidgetItem *item, const std::optional<KeptCopy> &copy, int firstColumn)
{
    const QBrush greyed = QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    item->setData(firstColumn, SortRole, copy ? copy->number : 0);
    item->setData(firstColumn + 1, SortRole, copy ? copy->modified.seconds : 0);
    item->setData(firstColumn + 2, SortRole, copy ? copy->size : -1);
    if (!copy) {
        // The whole row, name included, takes the disabled-text brush. The time and size texts are
        // emptied, so nothing remains from an earlier moment.
        item->setText(firstColumn, absentCaption());
        item->setToolTip(firstColumn, QStringLiteral("Not copied yet at the moment chosen"));
        item->setText(firstColumn + 1, QString());
        item->setText(firstColumn + 2, QString());
        item->setToolTip(firstColumn + 2, QString());
        for (int column = 0; column < item->columnCount(); ++column)
            item->setForeground(column, greyed);
        return;
    }
    // The file row shows the copy's name as a tooltip on the caption and the exact byte count on
    // the size.
    item->setText(firstColumn, copyCaption(*copy));
    item->setToolTip(firstColumn, copy->name);
    item->setText(firstColumn + 1, exactTimeText(copyModified(*copy)));
    item->setText(firstColumn + 2, sizeText(copy->size));
    item->setToolTip(firstColumn + 2, QLocale().toString(copy->size) + QStringLiteral(" bytes"));
    item->setTextAlignment(firstColumn + 2, Qt::AlignRight | Qt::AlignVCenter);
    // The view's own colour, which greys the row while the list is disabled.
    for (int column = 0; column < item->columnCount(); ++column)
        item->setData(column, Qt::ForegroundRole, QVariant());
}

// With "/" in the filter, the whole relative path is tested; without it, only the last segment is,
// so "docs/a.txt" is tested as "a.txt". A wildcard pattern, where given, replaces the
// case-insensitive substring test.
bool nameMatches(const KeptFile &file, const QString &text, const std::optional<WildcardPattern> &pattern,
                 bool wholePath)
{
    const QString name = wholePath ? file.relativePath : file.relativePath.section(QLatin1Char('/'), -1);
    if (pattern)
        return pattern->matches(name);
    return name.contains(text, Qt::CaseInsensitive);
}

} // namespace

// Uses the locale's data-size format with one decimal; for example, 1536 bytes gives "1.5 KiB".
QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1);
}

RestoreFileTree::RestoreFileTree(QTreeWidget *tree) : m_tree(tree)
{}

// m_tree->clear() deletes the items, so the lists that only point at them are emptied too, keeping
// no dangling pointers.
void RestoreFileTree::clear()
{
    m_tree->clear();
    m_files.clear();
    m_fileItems.clear();
    m_folderItems.clear();
    m_folders.clear();
}

// folderPath ends with "/", for example "a/b/". The empty path means top level and returns
// nullptr. For "a/b/", the name is "b" and the parent path "a/" is made first by recursion. For
// "a/", the slash is -1, the parent path is empty and the row goes to topLevel. Because parents
// are always made before children, m_folderItems lists each folder after its parent, as filter
// needs.
QTreeWidgetItem *RestoreFileTree::folderItem(const QString &folderPath, QList<QTreeWidgetItem *> &topLevel)
{
    if (folderPath.isEmpty())
        return nullptr;
    if (QTreeWidgetItem *found = m_folders.value(folderPath))
        return found;
    const QString withoutSlash = folderPath.chopped(1);
    const qsizetype slash = withoutSlash.lastIndexOf(QLatin1Char('/'));
    QTreeWidgetItem *parent = folderItem(withoutSlash.left(slash + 1), topLevel);
    auto *item = new FileRow;
    if (parent)
        parent->addChild(item);
    else
        topLevel.append(item);
    item->setText(NameColumn, withoutSlash.mid(slash + 1));
    item->setIcon(NameColumn, m_folderIcon);
    item->setData(NameColumn, FileIndexRole, -1);
    // Cached by full path, so each folder row is made once however many files lie in it.
    m_folders.insert(folderPath, item);
    m_folderItems.append(item);
    return item;
}

void RestoreFileTree::fill(const QList<KeptFile> &files, std::optional<qint64> moment)
{
    // The rows are made outside the list and handed to it at once, then sorted once: a
    // destination of a hundred thousand files would take seconds row by row.
    m_tree->setSortingEnabled(false);
    // Comes after sorting is turned off, so the rows added below are not sorted one by one.
    clear();
    // The copy keeps each index stored in a row valid for m_files and m_fileItems.
    m_files = files;
    const QIcon fileIcon = m_tree->style()->standardIcon(QStyle::SP_FileIcon);
    // Set before folderItem is called, since folderItem reads it.
    m_folderIcon = m_tree->style()->standardIcon(QStyle::SP_DirIcon);
    QList<QTreeWidgetItem *> topLevel;
    for (qsizetype index = 0; index < m_files.size(); ++index) {
        const QString &path = m_files.at(index).relativePath;
        // For a file at the top, the slash is -1: the folder path is empty (no parent), and the
        // name is the whole path.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        QTreeWidgetItem *parent = folderItem(path.left(slash + 1), topLevel);
        auto *item = new FileRow;
        item->setText(NameColumn, path.mid(slash + 1));
        item->setToolTip(NameColumn, path);
        item->setIcon(NameColumn, fileIcon);
        item->setData(NameColumn, FileIndexRole, int(index));
        // The copy shown is the one current at moment, or the newest copy when moment is empty.
        showCopy(item, copyAsOf(m_files.at(index), moment), CopyColumn);
        if (parent)
            parent->addChild(item);
        else
            topLevel.append(item);
        m_fileItems.append(item);
    }
    m_tree->addTopLevelItems(topLevel);
    // A set without subfolders is a plain list.
    m_tree->setRootIsDecorated(!m_folderItems.isEmpty());
    // Turning sorting back on sorts the whole tree once by the current sort column and order.
    m_tree->setSortingEnabled(true);
}

void RestoreFileTree::showAsOf(std::optional<qint64> moment)
{
    {
        // Told row by row, the view would lay itself out a hundred thousand times; it is
        // told once that everything changed.
        const QSignalBlocker quiet(m_tree->model());
        for (qsizetype index = 0; index < m_files.size(); ++index)
            showCopy(m_fileItems.at(index), copyAsOf(m_files.at(index), moment), CopyColumn);
    }
    // Name order does not depend on the moment, so the rows are sorted again only when a copy,
    // time or size column is the sort key.
    if (m_tree->isSortingEnabled() && m_tree->sortColumn() != NameColumn)
        m_tree->sortItems(m_tree->sortColumn(), m_tree->header()->sortIndicatorOrder());
    // The model's signals were blocked, so the view is repainted by hand.
    m_tree->viewport()->update();
}

// The text is trimmed first. A "*" or "?" switches to a wildcard pattern, and a "/" switches to
// matching the whole path. An empty filter shows every file and, through the folder pass, every
// folder, since every folder row holds at least one file below it.
void RestoreFileTree::filter(const QString &text)
{
    const QString wanted = text.trimmed();
    std::optional<WildcardPattern> pattern;
    if (wanted.contains(QLatin1Char('*')) || wanted.contains(QLatin1Char('?')))
        pattern.emplace(wanted);
    const bool wholePath = wanted.contains(QLatin1Char('/'));
    for (qsizetype index = 0; index < m_files.size(); ++index)
        m_fileItems.at(index)->setHidden(!wanted.isEmpty() &&
                                         !nameMatches(m_files.at(index), wanted, pattern, wholePath));
    // Children come after their parents: from the end, a folder sees its subfolders decided.
    for (auto folder = m_folderItems.crbegin(); folder != m_folderItems.crend(); ++folder) {
        bool anyShown = false;
        // Stops at the first child shown. The child may be a subfolder already decided, thanks to
        // the reverse order.
        for (int child = 0; child < (*folder)->childCount() && !anyShown; ++child)
            anyShown = !(*folder)->child(child)->isHidden();
        (*folder)->setHidden(!anyShown);
    }
    // Expanding brings matches inside folders into sight. With an empty filter, the expansion is
    // left as the user had it.
    if (!wanted.isEmpty())
        m_tree->expandAll();
}

qsizetype RestoreFileTree::shownFileCount() const
{
    qsizetype shown = 0;
    for (const QTreeWidgetItem *item : m_fileItems)
        shown += !item->isHidden();
    return shown;
}

// A hidden row adds nothing, nor do the rows below it. A file row adds its path, and a folder row
// recurses into its children. The QSet drops duplicates, for example when a folder and a file
// inside it are both selected.
void RestoreFileTree::addShownFiles(const QTreeWidgetItem *item, QSet<QString> &paths) const
{
    if (item->isHidden())
        return;
    const int index = item->data(NameColumn, FileIndexRole).toInt();
    if (index >= 0) {
        paths.insert(m_files.at(index).relativePath);
        return;
    }
    for (int child = 0; child < item->childCount(); ++child)
        addShownFiles(item->child(child), paths);
}

QSet<QString> RestoreFileTree::chosenPaths() const
{
    QSet<QString> paths;
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    for (const QTreeWidgetItem *item : selected)
        addShownFiles(item, paths);
    // With no selection, walking every top-level row gives every file that is shown.
    if (selected.isEmpty())
        for (int row = 0; row < m_tree->topLevelItemCount(); ++row)
            addShownFiles(m_tree->topLevelItem(row), paths);
    return paths;
}

// The pointer points into m_files, so it stays valid only until fill or clear replaces that list.
const KeptFile *RestoreFileTree::currentFile() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return nullptr;
    const int index = item->data(NameColumn, FileIndexRole).toInt();
    // The bounds check also covers a row from an earlier fill.
    return index >= 0 && index < m_files.size() ? &m_files.at(index) : nullptr;
}

// Adds one row per entry of file->copies, in that order. The row whose number equals the copy
// current at moment is made bold; with no moment, that is the newest copy.
void fillCopiesList(QTreeWidget *list, const KeptFile *file, std::optional<qint64> moment)
{
    list->clear();
    if (!file)
        return;
    const std::optional<KeptCopy> current = copyAsOf(*file, moment);
    for (const KeptCopy &copy : file->copies) {
        auto *item = new QTreeWidgetItem(list);
        item->setText(0, copyCaption(copy));
        item->setText(1, copy.name);
        item->setToolTip(1, copy.name);
        item->setText(2, exactTimeText(copyModified(copy)));
        item->setText(3, sizeText(copy.size));
        item->setToolTip(3, QLocale().toString(copy.size) + QStringLiteral(" bytes"));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        if (current && current->number == copy.number) {
            QFont bold = list->font();
            bold.setBold(true);
            for (int column = 0; column < 4; ++column)
                item->setFont(column, bold);
            item->setToolTip(0, QStringLiteral("The copy a restore brings back"));
        }
    }
}
