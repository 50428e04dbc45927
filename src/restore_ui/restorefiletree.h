#pragma once

#include "keptcopies.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// The files a set's destination keeps, in a list of four columns (name, the copy a restore
// brings back, its modification time, its size) that is a tree where the set has subfolders.
// Each file shows its newest copy, or the one current at a chosen moment ("Absent", greyed,
// where it had not been copied yet); a filter by name hides the others.
class RestoreFileTree
{
public:
    explicit RestoreFileTree(QTreeWidget *tree);

    enum Column { NameColumn, CopyColumn, ModifiedColumn, SizeColumn };

    // Shows files, each with its newest copy, or the one current at moment.
    void fill(const QList<KeptFile> &files, std::optional<qint64> moment);
    void clear();
    // none: the newest copies.
    void showAsOf(std::optional<qint64> moment);
    // Shows only the files whose name holds text (letter case ignored), or matches it where it
    // has "*" or "?" (a whole relative path where it has "/"), and the folders that hold them.
    void filter(const QString &text);

    qsizetype shownFileCount() const;
    // The relative paths a restore takes: the selected files, and the files shown below a
    // selected folder; without a selection, every file shown.
    QSet<QString> chosenPaths() const;
    // The file of the current row; none for a folder or no row.
    const KeptFile *currentFile() const;

private:
    // The row of a folder, made (outside the list, with those above it) where missing.
    QTreeWidgetItem *folderItem(const QString &folderPath, QList<QTreeWidgetItem *> &topLevel);
    void addShownFiles(const QTreeWidgetItem *item, QSet<QString> &paths) const;

    QTreeWidget *m_tree;
    QList<KeptFile> m_files;
    QList<QTreeWidgetItem *> m_fileItems;        // beside m_files
    QList<QTreeWidgetItem *> m_folderItems;      // each after its parent
    QHash<QString, QTreeWidgetItem *> m_folders; // by path, ending with "/"
    QIcon m_folderIcon;
};

// Fills list (four columns: the copy, its name, modification time and size) with the copies of
// file, newest first, the one current at moment in bold; empty for no file.
void fillCopiesList(QTreeWidget *list, const KeptFile *file, std::optional<qint64> moment);

// A size as people read it ("1.5 MiB"); the exact bytes go into tooltips.
QString sizeText(qint64 bytes);
