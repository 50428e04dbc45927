#pragma once

#include "settingspage.h"

class QCheckBox;
class QRadioButton;

// The Main Control page: automatic synchronization on or off, and whether runs copy only
// new and changed files.
class PageMainControl : public SettingsPage
{
public:
    explicit PageMainControl(QWidget *parent = nullptr);

    void showEnabled(bool enabled);
    bool isEnabledChosen() const;
    void showChangedOnly(bool changedOnly);
    bool isChangedOnlyChosen() const;

private:
    QRadioButton *m_optEnabled;
    QRadioButton *m_optDisabled;
    QCheckBox *m_chkChangedOnly;
};
