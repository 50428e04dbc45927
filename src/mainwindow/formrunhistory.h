#pragma once

#include <QDialog>

class QLabel;
class QTimer;
class QTreeWidget;

// The kept history: each set with its last complete copy and its last failure, the sets not
// copied completely for too long, and the last runs, newest first, each opening onto the
// files it could not copy. Times are told as "3 hours ago", exactly on hover, and grow older
// each minute while the window is open; the user's selection, opened runs and scrolling stay.
class formRunHistory : public QDialog
{
    Q_OBJECT
public:
    explicit formRunHistory(QWidget *parent = nullptr);

public slots:
    // Reads the history again (a run has just been added to it, or a minute has gone by),
    // keeping the selected rows, the opened runs and the scrolling.
    void reload();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QSize firstSize() const;
    void fillSets();
    void fillRuns();

    QLabel *m_lblStale;
    QTreeWidget *m_lstSets;
    QTreeWidget *m_lstRuns;
    QTimer *m_minute;
};
