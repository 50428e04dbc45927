#pragma once

#include "syncset.h"

#include <QGroupBox>

#include <functional>

class QLineEdit;

// The rules by which old revisions of one set are removed: at most so many revisions of
// each file, none older than so many days. An empty box or 0 switches a rule off. The
// rules can be edited only for a set that keeps numbered revisions.
class RevisionRulesFrame : public QGroupBox
{
public:
    // changed gets the rules as the user edits them (0 for a rule that is off).
    RevisionRulesFrame(std::function<void(qint32 keepAtMost, qint32 olderThanDays)> changed,
                       QWidget *parent = nullptr);

    // Shows the rules of set; nullptr shows none.
    void showSet(const SyncSet *set);

private:
    QLineEdit *m_txtKeep;
    QLineEdit *m_txtDays;
    std::function<void(qint32, qint32)> m_changed;
    bool m_showing = false;
};
