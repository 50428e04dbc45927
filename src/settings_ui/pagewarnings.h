#pragma once

#include "settingspage.h"

struct SettingsRecord;

class QCheckBox;

// The Warnings page: which failed checks make a run ask whether to go on.
class PageWarnings : public SettingsPage
{
public:
    explicit PageWarnings(QWidget *parent = nullptr);

    void showWarnings(const SettingsRecord &settings);
    // Writes the three warning flags into settings.
    void takeWarnings(SettingsRecord &settings) const;

private:
    QCheckBox *m_chkDestinationNotFound;
    QCheckBox *m_chkDestinationFull;
    QCheckBox *m_chkSourceNotFound;
};
