#pragma once

#include "settingspage.h"

class QRadioButton;

// The Main Control page: automatic synchronization on or off.
class PageMainControl : public SettingsPage
{
public:
    explicit PageMainControl(QWidget *parent = nullptr);

    void showEnabled(bool enabled);
    bool isEnabledChosen() const;

private:
    QRadioButton *m_optEnabled;
    QRadioButton *m_optDisabled;
};
