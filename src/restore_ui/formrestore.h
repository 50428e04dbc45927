#pragma once

#include "backgroundtask.h"
#include "restorecatalog.h"
#include "restorefiletree.h"
#include "restorejob.h"
#include "syncset.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// The Restore window: the sets, the chosen set's copied files (a tree where the set has
// subfolders) with a filter by name, the copies of the selected file newest first, the files
// as they were at a chosen moment, and the restore of the chosen files to a folder or to their
// original place, with progress and Cancel. The destination is read and the files written on
// a worker thread; a restore holds the run lock, as a synchronization does.
class formRestore : public QDialog
{
    Q_OBJECT
public:
    explicit formRestore(QWidget *parent = nullptr);
    ~formRestore() override;

    // Picks the folder "Restore to a folder..." restores into; tests answer without a window.
    using FolderChooser = std::function<QString(QWidget *owner, const QString &lastFolder)>;
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    // The set whose files are shown (from 0), or -1.
    int shownSet() const { return m_shownSet; }
    // Reading a destination or restoring.
    bool isWorking() const;
    // The moment "As it was on" names, when it is ticked.
    std::optional<qint64> asOfMoment() const;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The progress bar's steps: a restore's bytes can pass what an int counts.
    static constexpr int ProgressSteps = 1000;

    void buildControls();
    void layOutControls();
    void connectControls();
    void fillSets();
    void onSetChosen();
    void readShownSetAgain();
    void onCatalogRead();
    void showAsOf();
    void showCopiesOfCurrentFile();
    void applyFilter();
    void updateButtons();
    void showFileCount();
    void restoreToFolder();
    void restoreToOriginalPlace();
    void startRestore(const QString &toFolder);
    void onRestoreProgress(const RestoreProgress &progress);
    void onRestoreFinished(bool carriedOut);

    QTreeWidget *m_lstSets = nullptr;
    QLineEdit *m_txtFilter = nullptr;
    QCheckBox *m_chkAsOf = nullptr;
    QDateTimeEdit *m_dtpAsOf = nullptr;
    QTreeWidget *m_lstFiles = nullptr;
    QTreeWidget *m_lstCopies = nullptr;
    QLabel *m_lblStatus = nullptr;
    QProgressBar *m_pbar = nullptr;
    QCheckBox *m_chkReplace = nullptr;
    QPushButton *m_cmdToFolder = nullptr;
    QPushButton *m_cmdToOriginal = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QPushButton *m_cmdClose = nullptr;

    std::optional<RestoreFileTree> m_files;
    BackgroundTask m_reader;
    RestoreJob *m_job = nullptr; // "restoreJob"
    QList<SyncSet> m_sets;       // as the window was opened
    int m_shownSet = -1;         // whose catalog is shown, or being read
    int m_wantedSet = -1;        // chosen in the list
    RestoreCatalog m_catalog;
    RunError m_catalogError;
    QString m_lastFolder;
    FolderChooser m_chooseFolder;
};
