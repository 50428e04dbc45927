#pragma once

class IconView;
class PathLabel;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// The visible controls of the main window, each carrying its name as its object name.
struct Form1Controls {
    QFrame *frmSyncState = nullptr;
    IconView *imgSyncStateEnabled = nullptr;
    IconView *imgSyncStateDisabled = nullptr;
    QLabel *lblSyncState = nullptr;
    QFrame *frmSyncStatus = nullptr;
    IconView *picSyncAnim = nullptr;
    QLabel *lblSyncStatus = nullptr;
    QLabel *lblSyncStatus1 = nullptr;
    PathLabel *lblSyncStatusSource = nullptr;
    QLabel *lblSyncStatus2 = nullptr;
    PathLabel *lblSyncStatusDestination = nullptr;
    QLabel *lblSyncStatusPercent = nullptr;
    QProgressBar *pbarSyncStatus = nullptr;
    QPushButton *cmdForceSynchronization = nullptr;
    QPushButton *cmdCancelSynchronization = nullptr;
    QPushButton *cmdMenu = nullptr;
};

// Creates the controls inside window and lays them out: the state box, the status box
// with its three etched separators, and the Menu button under them at the right.
Form1Controls buildForm1Controls(QWidget *window);
