#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabBar;
class RunOptionRows;

// The advanced settings: start with the desktop session, the splash at such a start,
// QuickSync, and the event log; whether a missed scheduled run is made up, how long a question
// of a scheduled run waits for an answer, and after how many days a set not copied completely
// is warned of. It shows gSettings when it opens; OK writes
// the values back, updates the session registration and the tray picture; Cancel drops
// every change.
class formAdvSettings : public QDialog
{
    Q_OBJECT
public:
    explicit formAdvSettings(QWidget *parent = nullptr);

    // The position (0 to 2) of the page shown.
    int currentPage() const { return m_currentPage; }

signals:
    // OK: the tray icon is to show the QuickSync picture (true) or the normal one.
    void quickSyncImageChanged(bool quickSync);

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QFrame *buildStartupPage();
    QFrame *buildQuickSyncPage();
    QFrame *buildEventLogPage();
    void loadSettings();
    void switchPage();
    void applyStartupRule();
    void applyLoggingRule();
    void selectEventLogFile();
    bool tabStripKey(const QKeyEvent *key);
    bool stepPageKey(const QKeyEvent *key);
    void showQuickSyncExplanation();

    QTabBar *m_tabStrip;
    QList<QFrame *> m_pages;
    int m_currentPage = 0;

    QCheckBox *m_chkSUSU = nullptr;
    QLabel *m_imgSUSU = nullptr;
    QCheckBox *m_chkSUSplash = nullptr;
    QLabel *m_imgSUSplash = nullptr;
    QCheckBox *m_chkQS = nullptr;
    QLabel *m_lblQSInfo = nullptr;
    QCheckBox *m_chkEL = nullptr;
    QLabel *m_lblELFilenameText = nullptr;
    QLabel *m_imgELFilename = nullptr;
    QLineEdit *m_txtELFilename = nullptr;
    QPushButton *m_cmdELSelect = nullptr;
    QCheckBox *m_chkMissedRuns = nullptr;
    QLabel *m_lblStaleDays = nullptr;
    QSpinBox *m_txtStaleDays = nullptr;
    QSpinBox *m_txtAnswerWait = nullptr;
    RunOptionRows *m_runOptions = nullptr;
};
