#pragma once

#include "settingspage.h"

struct TimingSettings;

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The Timing page: recursive timing every N minutes, or a specified time on every day or on
// one weekday; and, besides the clock, a run when a set's destination drive is connected.
class PageTiming : public SettingsPage
{
public:
    explicit PageTiming(QWidget *parent = nullptr);

    void showTiming(const TimingSettings &timing);
    // The first timing box whose text is not a number from 0 to 2147483647, or nullptr.
    QLineEdit *invalidBox() const;
    // What the user made of the timing; call only when invalidBox() is nullptr.
    TimingSettings timing() const;
    // The message that tells what a refused box must hold.
    QString invalidBoxMessage(const QLineEdit *box) const;
    // Moves the keyboard focus to a box, or to the title of its frame while that is disabled.
    void focusBox(QLineEdit *box);

    void timingdisableRecursiveSpecified(bool disableRecursive);
    // The click step of either option button.
    void applyTimingChoice();

private:
    QRadioButton *m_optRecursive;
    QRadioButton *m_optSpecified;
    QGroupBox *m_frmRecursive;
    QGroupBox *m_frmSpecified;
    QLabel *m_lblRecursive1;
    QLabel *m_lblRecursive2;
    QLabel *m_lblSpecified1;
    QLabel *m_lblSpecified2;
    QLineEdit *m_txtRecursive;
    QComboBox *m_cboDay;
    QLineEdit *m_txtHour;
    QLineEdit *m_txtMinute;
    QCheckBox *m_chkDrive = nullptr;
};
