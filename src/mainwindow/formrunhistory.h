#pragma once

#include <QDialog>

class QLabel;
class QTreeWidget;

// The kept history: each set with its last complete copy and its last failure, the sets not
// copied completely for too long, and the last runs, newest first, each opening onto the
// files it could not copy. Times are told as "3 hours ago", exactly on hover.
class formRunHistory : public QDialog
{
    Q_OBJECT
public:
    explicit formRunHistory(QWidget *parent = nullptr);

public slots:
    // Reads the history again (a run has just been added to it).
    void reload();

private:
    void fillSets();
    void fillRuns();

    QLabel *m_lblStale;
    QTreeWidget *m_lstSets;
    QTreeWidget *m_lstRuns;
};
