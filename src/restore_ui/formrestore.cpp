/*
 * Lists the synchronization sets, reads the chosen set's destination catalog on a background task,
 * and shows its files, each file's copies and the files as they were at a chosen moment; it then
 * hands a restore of the chosen files to a RestoreJob. Choosing a set records m_wantedSet, and
 * readShownSetAgain starts a read for it; onCatalogRead then runs on the window's thread and fills
 * the tree. A choice made while a read is going on is read next, once that read ends. The job's
 * progress and finished signals drive the bar and status line. updateButtons locks every input
 * while a restore runs.
 */
#include "formrestore.h"

#include "boldheading.h"
#include "clock.h"
#include "filepickers.h"
#include "fontscale.h"
#include "globals.h"
#include "helpviewer.h"
#include "listcolumns.h"
#include "messageboxservice.h"
#include "nativepaths.h"
#include "restoretexts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The first size at the font the windows are drawn for; a larger font makes it larger.
constexpr QSize InitialSize(760, 600);
constexpr int RestoreHelpContext = 20;

// Sizes the first count columns to their contents; it is called again after each refill so that
// long paths stay readable.
void fitColumns(QTreeWidget *tree, int count)
{
    for (int column = 0; column < count; ++column)
        tree->resizeColumnToContents(column);
}

// The default folder chooser; setFolderChooser replaces it so that tests need no dialog.
QString chooseFolderWithPicker(QWidget *owner, const QString &lastFolder)
{
    return browseForFolder(QStringLiteral("Please select the folder to restore the files into."), owner,
                           lastFolder);
}

} // namespace

// fillSets comes after connectControls, so that making the first set current fires
// currentItemChanged and starts the first read through onSetChosen.
formRestore::formRestore(QWidget *parent) : QDialog(parent), m_chooseFolder(chooseFolderWithPicker)
{
    setObjectName(QStringLiteral("formRestore"));
    setWindowTitle(QStringLiteral("Folvex Restore"));
    setSizeGripEnabled(true);
    m_job = new RestoreJob(this);
    m_job->setObjectName(QStringLiteral("restoreJob"));
    buildControls();
    layOutControls();
    connectControls();
    scaleLayoutsToFont(this);
    resize(firstSizeOnScreen(this, InitialSize));
    fillSets();
}

// The job is disconnected before stopAndWait so that its finished signal reaches no slot of a
// window being torn down. waitForEnd(false) drops the reader's follow-up, so onCatalogRead never
// runs here.
formRestore::~formRestore()
{
    // A restore still going reports to no window; it stops and is logged.
    m_job->disconnect(this);
    m_job->stopAndWait();
    // The reader writes into this window's catalog.
    m_reader.waitForEnd(false);
}

// Cancel is wired straight to the job. Ticking "As it was on" enables the date edit and applies
// the moment at once.
void formRestore::connectControls()
{
    connect(m_lstSets, &QTreeWidget::currentItemChanged, this, &formRestore::onSetChosen);
    connect(m_txtFilter, &QLineEdit::textChanged, this, &formRestore::applyFilter);
    connect(m_chkAsOf, &QCheckBox::toggled, this, [this](bool on) {
        m_dtpAsOf->setEnabled(on);
        showAsOf();
    });
    connect(m_dtpAsOf, &QDateTimeEdit::dateTimeChanged, this, &formRestore::showAsOf);
    connect(m_lstFiles, &QTreeWidget::currentItemChanged, this, &formRestore::showCopiesOfCurrentFile);
    connect(m_lstFiles, &QTreeWidget::itemSelectionChanged, this, &formRestore::showFileCount);
    connect(m_cmdToFolder, &QPushButton::clicked, this, &formRestore::restoreToFolder);
    connect(m_cmdToOriginal, &QPushButton::clicked, this, &formRestore::restoreToOriginalPlace);
    connect(m_cmdCancel, &QPushButton::clicked, m_job, &RestoreJob::cancel);
    connect(m_cmdClose, &QPushButton::clicked, this, &formRestore::reject);
    connect(m_job, &RestoreJob::writing, this, [this] {
        m_pbar->setValue(0);
        m_pbar->setTextVisible(true);
        m_lblStatus->setText(QStringLiteral("Restoring..."));
    });
    connect(m_job, &RestoreJob::progress, this, &formRestore::onRestoreProgress);
    connect(m_job, &RestoreJob::finished, this, &formRestore::onRestoreFinished);
}

// m_sets is a copy taken once, so row i of the list keeps matching m_sets[i] for the window's
// life. Each row shows the set's id, source and destination. With no sets, m_shownSet stays -1, so
// updateButtons leaves both restore buttons off.
void formRestore::fillSets()
{
    m_sets = gSyncSets;
    for (const SyncSet &set : std::as_const(m_sets)) {
        auto *item = new QTreeWidgetItem(m_lstSets);
        item->setText(0, QString::number(set.id));
        item->setText(1, displayedPath(set.source));
        item->setToolTip(1, displayedPath(set.source));
        item->setText(2, displayedPath(set.destination));
        item->setToolTip(2, displayedPath(set.destination));
    }
    fitColumns(m_lstSets, 3);
    columnsFitted(m_lstSets);
    if (m_sets.isEmpty()) {
        m_lblStatus->setText(QStringLiteral("There are no synchronization sets to restore from."));
        updateButtons();
        return;
    }
    m_lstSets->setCurrentItem(m_lstSets->topLevelItem(0));
}

bool formRestore::isWorking() const
{
    return m_reader.isRunning() || m_job->isBusy();
}

// The moment is truncated to whole minutes; for example, 14:37:52 becomes 14:37:00. Seconds and
// milliseconds are both zeroed, and the result is given in seconds since the epoch.
std::optional<qint64> formRestore::asOfMoment() const
{
    if (!m_chkAsOf->isChecked())
        return std::nullopt;
    // To the minute, as the moment is shown and as folvex-sync --as-of reads it.
    QDateTime moment = m_dtpAsOf->dateTime();
    moment.setTime(QTime(moment.time().hour(), moment.time().minute()));
    return moment.toSecsSinceEpoch();
}

void formRestore::onSetChosen()
{
    // With no current item, indexOfTopLevelItem gives -1, which readShownSetAgain ignores.
    m_wantedSet = m_lstSets->indexOfTopLevelItem(m_lstSets->currentItem());
    // A read going on now is followed by that of the set chosen last.
    if (!m_reader.isRunning())
        readShownSetAgain();
}

// m_shownSet is set before the read, so that onCatalogRead can tell whether the choice moved on
// meanwhile. The set is captured by value, so the worker never touches m_sets. m_catalog and
// m_catalogError are written on the worker and must not be read until the follow-up runs.
void formRestore::readShownSetAgain()
{
    if (m_wantedSet < 0 || m_wantedSet >= m_sets.size())
        return;
    m_shownSet = m_wantedSet;
    m_files->clear();
    m_lstCopies->clear();
    m_pbar->setValue(0);
    m_pbar->setTextVisible(false);
    m_lblStatus->setText(QStringLiteral("Reading what the destination keeps..."));
    const SyncSet set = m_sets.at(m_shownSet);
    m_reader.start([this, set] { m_catalogError = readRestoreCatalog(set, m_catalog); },
                   [this] { onCatalogRead(); });
    updateButtons();
}

// Example: if set 2 is chosen while set 1 is read, m_wantedSet is 1 and m_shownSet is 0, so this
// result is dropped and set 2 is read. The follow-up runs only after the reader has cleared its
// thread, so isWorking is already false here.
void formRestore::onCatalogRead()
{
    if (m_wantedSet != m_shownSet) {
        readShownSetAgain();
        return;
    }
    if (m_catalogError.isError()) {
        m_lblStatus->setText(QStringLiteral("The destination cannot be read: ") + m_catalogError.description);
        updateButtons();
        return;
    }
    m_files->fill(m_catalog.files, asOfMoment());
    m_files->filter(m_txtFilter->text());
    fitColumns(m_lstFiles, 4);
    // The first file becomes current without being selected, because an empty selection means the
    // restore takes every file shown.
    if (m_lstFiles->topLevelItemCount() > 0)
        m_lstFiles->setCurrentItem(m_lstFiles->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    showCopiesOfCurrentFile();
    showFileCount();
    updateButtons();
}

void formRestore::showAsOf()
{
    m_files->showAsOf(asOfMoment());
    showCopiesOfCurrentFile();
}

void formRestore::showCopiesOfCurrentFile()
{
    fillCopiesList(m_lstCopies, m_files->currentFile(), asOfMoment());
    fitColumns(m_lstCopies, 4);
}

void formRestore::applyFilter()
{
    m_files->filter(m_txtFilter->text());
    showFileCount();
    updateButtons();
}

// Returns while working, so that "Reading..." or the restore's progress is not overwritten.
// Example: with 10 files and a filter matching 3, the text is "3 of 10 files shown."
void formRestore::showFileCount()
{
    if (isWorking() || m_catalogError.isError() || m_shownSet < 0)
        return;
    const qsizetype all = m_catalog.files.size();
    const qsizetype shown = m_files->shownFileCount();
    QString text = shown == all
                       ? (all == 1 ? QStringLiteral("1 file.") : QStringLiteral("%1 files.").arg(all))
                       : QStringLiteral("%1 of %2 files shown.").arg(shown).arg(all);
    if (!m_lstFiles->selectedItems().isEmpty())
        text += QStringLiteral(" A restore takes the %1 selected.").arg(m_files->chosenPaths().size());
    else if (shown > 0)
        text += QStringLiteral(" A restore takes every file shown; select some to restore only those.");
    if (!m_catalog.unreadFolders.isEmpty())
        text += QStringLiteral("\nNot read: ") + m_catalog.unreadFolders.join(QStringLiteral("; "));
    m_lblStatus->setText(text);
}

// A restore needs a read catalog with no error and at least one file passing the filter. While a
// restore runs, every input is disabled so that nothing can change the request, and Close is
// disabled too.
void formRestore::updateButtons()
{
    const bool restoring = m_job->isBusy();
    const bool ready =
        !isWorking() && m_shownSet >= 0 && !m_catalogError.isError() && m_files->shownFileCount() > 0;
    m_cmdToFolder->setEnabled(ready);
    m_cmdToOriginal->setEnabled(ready);
    m_cmdCancel->setEnabled(restoring);
    m_cmdClose->setEnabled(!restoring);
    for (QWidget *control : std::initializer_list<QWidget *>{m_lstSets, m_txtFilter, m_chkAsOf, m_lstFiles,
                                                             m_lstCopies, m_chkReplace})
        control->setEnabled(!restoring);
    m_dtpAsOf->setEnabled(!restoring && m_chkAsOf->isChecked());
}

// An empty answer means the picker was cancelled. A slash is appended so that "/tmp/out" becomes
// "/tmp/out/". Because an empty toFolder means the original place, this path is never empty.
void formRestore::restoreToFolder()
{
    const QString folder = m_chooseFolder(this, m_lastFolder);
    if (folder.isEmpty())
        return;
    m_lastFolder = folder;
    startRestore(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

void formRestore::restoreToOriginalPlace()
{
    startRestore(QString());
}

// The job calls confirm with its plan; returning false abandons the restore. An empty plan is
// reported as an information message. Only a restore to the original place can ask a question, and
// only when originalPlaceQuestion gives one. The set number is passed counting from 1. If start
// refuses, the status and buttons are left as they were.
void formRestore::startRestore(const QString &toFolder)
{
    RestoreRequest request;
    request.asOf = asOfMoment();
    request.toFolder = toFolder;
    request.paths = m_files->chosenPaths();
    request.replaceExisting = m_chkReplace->isChecked();
    if (request.paths.isEmpty())
        return;
    const bool toOriginalPlace = toFolder.isEmpty();
    const auto confirm = [toOriginalPlace](const RestorePlan &plan, const RestoreCatalog &catalog) {
        if (plan.items.isEmpty()) {
            showMessage(nothingToRestoreMessage(plan), MessageIcon::Information, MessageButtons::Ok);
            return false;
        }
        // Files written elsewhere replace nothing the user did not let go.
        const QString question = originalPlaceQuestion(plan, catalog.keepsRevisions);
        if (!toOriginalPlace || question.isEmpty())
            return true;
        return showMessage(question, MessageIcon::Question, MessageButtons::YesNo,
                           restorePlanDetails(plan)) == MessageAnswer::Yes;
    };
    if (!m_job->start(m_shownSet + 1, m_sets.at(m_shownSet), request, confirm))
        return;
    m_lblStatus->setText(QStringLiteral("Planning the restore..."));
    updateButtons();
}

// The fraction is taken by bytes, or by files when the total size is 0; 3 GB done of 4 GB gives
// 0.75, which is bar value 750 of ProgressSteps.
void formRestore::onRestoreProgress(const RestoreProgress &progress)
{
    const double done = progress.bytesTotal > 0  ? double(progress.bytesDone) / double(progress.bytesTotal)
                        : progress.fileCount > 0 ? double(progress.filesDone) / double(progress.fileCount)
                                                 : 0.0;
    m_pbar->setValue(int(done * ProgressSteps));
    QString text = QStringLiteral("Restoring: %1 of %2 files done, %3 of %4.")
                       .arg(progress.filesDone)
                       .arg(progress.fileCount)
                       .arg(sizeText(progress.bytesDone), sizeText(progress.bytesTotal));
    if (!progress.file.isEmpty())
        text += QLatin1Char('\n') + displayedPath(progress.file);
    m_lblStatus->setText(text);
}

// When the restore was not carried out, the file count is shown again in place of "Planning the
// restore...". A cancelled restore leaves the bar where it stopped, and a completed one fills it.
void formRestore::onRestoreFinished(bool carriedOut)
{
    updateButtons();
    if (!carriedOut) {
        showFileCount();
        return;
    }
    m_pbar->setValue(m_job->outcome().cancelled ? m_pbar->value() : ProgressSteps);
    const RestoreOutcome &outcome = m_job->outcome();
    const QString report = restoreReportText(m_job->setNumber(), outcome);
    m_lblStatus->setText(report);
    showMessage(report, outcome.failures.isEmpty() ? MessageIcon::Information : MessageIcon::Warning,
                MessageButtons::Ok, restoreReportDetails(m_job->plan(), outcome));
    // The destination may hold new revisions now: the files kept first.
    if (!outcome.kept.isEmpty())
        readShownSetAgain();
}

void formRestore::reject()
{
    // The window stays while a restore goes on: Cancel stops it.
    if (m_job->isBusy())
        return;
    QDialog::reject();
}

void formRestore::closeEvent(QCloseEvent *event)
{
    // The title bar's close button waits, as Close does, for the restore to end or be cancelled.
    if (m_job->isBusy() && event->spontaneous()) {
        event->ignore();
        return;
    }
    // The program is ending: a restore going on stops at once, leaving every file whole, and
    // is logged.
    if (m_job->isBusy()) {
        m_job->disconnect(this);
        m_job->stopAndWait();
    }
    QDialog::closeEvent(event);
}

void formRestore::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        showHelp(this, RestoreHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}
