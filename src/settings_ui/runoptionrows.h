#pragma once

#include "settingsrecord.h"

#include <QObject>

class QCheckBox;
class QSpinBox;
class QVBoxLayout;
class QWidget;

// The advanced options of how and when a run goes about its work, beyond the schedule:
// at low priority, not on battery, and how long a set's source must be quiet before a set
// copied soon after its changes runs. They stand together on one page of the advanced
// settings, which loads and saves them here.
class RunOptionRows : public QObject
{
    Q_OBJECT
public:
    // powerSupplyKnown: whether the computer tells when it runs on battery; the battery option's
    // tip says so where it does not.
    RunOptionRows(QVBoxLayout *body, QWidget *page, bool powerSupplyKnown);

    void load(const AdvancedSettings &advanced);
    // Takes the values into advanced and saves them to the settings store.
    void save(AdvancedSettings &advanced) const;

private:
    QCheckBox *m_chkLowPriority = nullptr;
    QCheckBox *m_chkBattery = nullptr;
    QSpinBox *m_txtQuietSeconds = nullptr;
};
