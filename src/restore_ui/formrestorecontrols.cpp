/*
 * Creates the Restore window's widgets and arranges them in one vertical layout. buildControls
 * makes every control, names it and sets its starting state. layOutControls then only places the
 * members buildControls has already set, so it must run second. The file list is also handed to
 * m_files, which fills, sorts and filters it from then on. The local list helper gives the three
 * lists the same look.
 */
#include "formrestore.h"

#include "boldheading.h"
#include "clock.h"
#include "listcolumns.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The Restore window's controls and where they stand.

namespace {

// Makes a flat tree widget that serves as a multi-column list. With no root decoration, top-level
// rows are not indented, and uniform row heights let the view skip measuring each row. The widget
// belongs to parent through Qt's parent ownership.
QTreeWidget *list(const char *name, const QStringList &columns, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderLabels(columns);
    tree->setAlternatingRowColors(true);
    tree->setUniformRowHeights(true);
    tree->setRootIsDecorated(false);
    return tree;
}

} // namespace

void formRestore::buildControls()
{
    // Created in the order Tab goes through them.
    m_lstSets =
        list("lstRestoreSets",
             {QStringLiteral("Folvex ID#"), QStringLiteral("Source"), QStringLiteral("Destination")}, this);
    // Columns 1 and 2 are the Source and Destination columns.
    keepColumnsInSight(m_lstSets, {1, 2});
    m_txtFilter = new QLineEdit(this);
    m_txtFilter->setObjectName(QStringLiteral("txtRestoreFilter"));
    m_txtFilter->setPlaceholderText(QStringLiteral("part of a name, or a pattern such as *.doc"));
    m_txtFilter->setClearButtonEnabled(true);
    m_chkAsOf = new QCheckBox(QStringLiteral("&As it was on"), this);
    m_chkAsOf->setObjectName(QStringLiteral("chkRestoreAsOf"));
    m_dtpAsOf = new QDateTimeEdit(this);
    m_dtpAsOf->setObjectName(QStringLiteral("dtpRestoreAsOf"));
    m_dtpAsOf->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    m_dtpAsOf->setCalendarPopup(true);
    // The moment starts at now, and the control starts disabled, as the check box beside it starts
    // unchecked.
    m_dtpAsOf->setDateTime(currentMoment());
    // Its own size hint leaves out part of the drop-down button at larger fonts.
    m_dtpAsOf->setMinimumWidth(m_dtpAsOf->sizeHint().width() +
                               2 * m_dtpAsOf->fontMetrics().averageCharWidth());
    m_dtpAsOf->setEnabled(false);
    m_lstFiles = list(
        "lstRestoreFiles",
        {QStringLiteral("Name"), QStringLiteral("Copy"), QStringLiteral("Modified"), QStringLiteral("Size")},
        this);
    m_lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Together with the next line, the Name column takes all spare width, while the copy, time and
    // size columns keep their own widths.
    m_lstFiles->header()->setStretchLastSection(false);
    m_lstFiles->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Set before any row exists. RestoreFileTree::fill turns sorting off while it builds and back
    // on afterwards, which sorts once by this column and order.
    m_lstFiles->sortByColumn(RestoreFileTree::NameColumn, Qt::AscendingOrder);
    // m_files is built around the file list here and works on that widget from now on.
    m_files.emplace(m_lstFiles);
    m_lstCopies = list(
        "lstRestoreCopies",
        {QStringLiteral("Copy"), QStringLiteral("Name"), QStringLiteral("Modified"), QStringLiteral("Size")},
        this);
    m_lstCopies->header()->setStretchLastSection(false);
    // Column 1 is the Name column of the copies list.
    m_lstCopies->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_chkReplace = new QCheckBox(QStringLiteral("Replace files that are &there"), this);
    m_chkReplace->setObjectName(QStringLiteral("chkRestoreReplace"));
    m_chkReplace->setToolTip(
        QStringLiteral("In the folder chosen with \"Restore to a folder...\": without it, a file of the same "
                       "name there is left alone and that file is not restored."));
    m_cmdToFolder = new QPushButton(QStringLiteral("Restore to a &folder..."), this);
    m_cmdToFolder->setObjectName(QStringLiteral("cmdRestoreToFolder"));
    m_cmdToOriginal = new QPushButton(QStringLiteral("Restore to the &original place"), this);
    m_cmdToOriginal->setObjectName(QStringLiteral("cmdRestoreToOriginal"));
    m_cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdRestoreCancel"));
    m_cmdCancel->setEnabled(false);
    m_cmdClose = new QPushButton(QStringLiteral("C&lose"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // With auto-default off, a button does not become the one Return presses just because it has
    // the focus.
    for (QPushButton *button : {m_cmdToFolder, m_cmdToOriginal, m_cmdCancel, m_cmdClose})
        button->setAutoDefault(false);
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblRestoreStatus"));
    m_lblStatus->setTextFormat(Qt::PlainText);
    m_lblStatus->setWordWrap(true);
    // Two lines always: the window does not jump as the status changes between one and two.
    m_lblStatus->setText(QStringLiteral("X\nX"));
    m_lblStatus->setMinimumHeight(m_lblStatus->sizeHint().height());
    // Clearing after measuring leaves the two-line minimum height in force.
    m_lblStatus->clear();
    m_pbar = new QProgressBar(this);
    m_pbar->setObjectName(QStringLiteral("pbarRestore"));
    // The bar counts from 0 to ProgressSteps, and no percentage text is drawn on it.
    m_pbar->setRange(0, ProgressSteps);
    m_pbar->setValue(0);
    m_pbar->setTextVisible(false);
}

// Expects buildControls to have run, since it only places its members. From top to bottom: the set
// list, the filter row, the file list, the copies list, the replace box, the status, the progress
// bar and the buttons. The stretch factors 2, 4 and 3 share extra height among the three lists;
// for example, 900 spare pixels give them 200, 400 and 300.
void formRestore::layOutControls()
{
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(boldHeading(QStringLiteral("F&iles"), m_lstFiles, this));
    filterRow->addSpacing(12);
    auto *filterLabel = new QLabel(QStringLiteral("Filter by &name:"), this);
    // Alt+N, from the label's mnemonic, moves the focus to the filter box.
    filterLabel->setBuddy(m_txtFilter);
    filterRow->addWidget(filterLabel);
    // Stretch factor 1 gives the filter box the row's spare width.
    filterRow->addWidget(m_txtFilter, 1);
    filterRow->addSpacing(12);
    filterRow->addWidget(m_chkAsOf);
    filterRow->addWidget(m_dtpAsOf);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdToFolder);
    buttons->addWidget(m_cmdToOriginal);
    buttons->addWidget(m_cmdCancel);
    // The stretch pushes Close to the right edge, away from the restore buttons.
    buttons->addStretch(1);
    buttons->addWidget(m_cmdClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(boldHeading(QStringLiteral("&Sets"), m_lstSets, this));
    layout->addWidget(m_lstSets, 2);
    layout->addLayout(filterRow);
    layout->addWidget(m_lstFiles, 4);
    layout->addWidget(
        boldHeading(QStringLiteral("Co&pies of the selected file, newest first"), m_lstCopies, this));
    layout->addWidget(m_lstCopies, 3);
    layout->addWidget(m_chkReplace);
    layout->addWidget(m_lblStatus);
    layout->addWidget(m_pbar);
    layout->addLayout(buttons);
}
