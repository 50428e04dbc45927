/*
 * The Timing page chooses between a repeating interval in minutes and a weekly day and time. Each
 * option is a framed group headed by its radio button, and a drive-connection check box sits below
 * them. showTiming loads a TimingSettings and timing() reads one back. invalidBox finds the first
 * of the three number boxes without a usable number, and invalidBoxMessage and focusBox help
 * report it. Clicking either radio button runs applyTimingChoice, which enables one frame's
 * controls and disables the other's.
 */
#include "pagetiming.h"

#include "fontscale.h"

#include "dialoghelpers.h"
#include "settingsrecord.h"
#include "titledframe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QLineEdit *timingBox(const QString &name, QWidget *parent)
{
    // Each box starts as "00", takes digits only, and has a width scaled by FontScale from 56.
    auto *box = namedWidget<QLineEdit>(name, QStringLiteral("00"), parent);
    box->setFixedWidth(FontScale(box).x(56));
    box->setAlignment(Qt::AlignRight);
    acceptDigitsOnly(box);
    return box;
}

QLabel *label(const QString &name, const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *result = namedWidget<QLabel>(name, text, parent);
    result->setBuddy(buddy);
    return result;
}

// Lays the controls of a timing frame out in one line.
void layOutInRow(QWidget *frame, const QList<QWidget *> &controls)
{
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 8, 16, 12);
    for (QWidget *control : controls)
        row->addWidget(control);
    row->addStretch(1);
}

// toInt fails on empty text, on non-digits and beyond the int range, giving 0, so "", "abc" and
// "99999999999" are rejected. A negative number parses but is also rejected.
bool readNumber(const QLineEdit *box, int &value)
{
    bool ok = false;
    value = box->text().toInt(&ok);
    return ok && value >= 0;
}

} // namespace

PageTiming::PageTiming(QWidget *parent)
    : SettingsPage(QStringLiteral(":/icons/page-timing.svg"),
                   QStringLiteral("Specify how often synchronization takes place."), parent),
      m_optRecursive(namedWidget<QRadioButton>(QStringLiteral("optTimingRecursive"),
                                               QStringLiteral("&Recursive Timing"), this)),
      m_optSpecified(namedWidget<QRadioButton>(QStringLiteral("optTimingSpecified"),
                                               QStringLiteral("&Specified Time"), this)),
      m_frmRecursive(namedWidget<QGroupBox>(QStringLiteral("frmTimingRecursive"), this)),
      m_frmSpecified(namedWidget<QGroupBox>(QStringLiteral("frmTimingSpecified"), this)),
      m_txtRecursive(timingBox(QStringLiteral("txtTimingRecursive"), m_frmRecursive)),
      m_cboDay(namedWidget<QComboBox>(QStringLiteral("cboTimingSpecified"), m_frmSpecified)),
      m_txtHour(timingBox(QStringLiteral("txtTimingSpecifiedHour"), m_frmSpecified)),
      m_txtMinute(timingBox(QStringLiteral("txtTimingSpecifiedMinute"), m_frmSpecified))
{
    auto *group = new QButtonGroup(this);
    group->addButton(m_optRecursive);
    group->addButton(m_optSpecified);

    // Having the box as buddy lets the label's access key reach the box.
    m_lblRecursive1 = label(QStringLiteral("lblTimingRecursive1"), QStringLiteral("Synchronize sets &every "),
                            m_txtRecursive, m_frmRecursive);
    m_lblRecursive2 =
        label(QStringLiteral("lblTimingRecursive2"), QStringLiteral("minutes."), nullptr, m_frmRecursive);
    layOutInRow(m_frmRecursive, {m_lblRecursive1, m_txtRecursive, m_lblRecursive2});

    // The index is stored as the day itself: 0 is the "Day" entry and 1 to 7 are Monday to Sunday.
    m_cboDay->addItems({QStringLiteral("Day"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                        QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                        QStringLiteral("Saturday"), QStringLiteral("Sunday")});
    m_cboDay->setEditable(false);
    m_lblSpecified1 =
        label(QStringLiteral("lblTimingSpecified1"), QStringLiteral("E&very"), m_cboDay, m_frmSpecified);
    m_lblSpecified2 =
        label(QStringLiteral("lblTimingSpecified2"), QStringLiteral("&at"), m_txtHour, m_frmSpecified);
    layOutInRow(m_frmSpecified, {m_lblSpecified1, m_cboDay, m_lblSpecified2, m_txtHour,
                                 new QLabel(QStringLiteral(":"), m_frmSpecified), m_txtMinute});

    body()->addWidget(new TitledFrame(m_optRecursive, m_frmRecursive, this));
    body()->addSpacing(6);
    body()->addWidget(new TitledFrame(m_optSpecified, m_frmSpecified, this));
    // Besides the clock: a drive that comes and goes is copied to while it is there.
    m_chkDrive = namedWidget<QCheckBox>(
        QStringLiteral("chkTimingDrive"),
        QStringLiteral("Also synchronize a set when its destination &drive is connected"), this);
    body()->addSpacing(10);
    body()->addWidget(m_chkDrive);
    body()->addStretch(1);

    connect(m_optRecursive, &QRadioButton::clicked, this, &PageTiming::applyTimingChoice);
    connect(m_optSpecified, &QRadioButton::clicked, this, &PageTiming::applyTimingChoice);
}

void PageTiming::showTiming(const TimingSettings &timing)
{
    (timing.recursive ? m_optRecursive : m_optSpecified)->setChecked(true);
    // This is called explicitly because setChecked does not emit clicked, so otherwise the frames
    // would keep their old enabled state.
    applyTimingChoice();
    m_txtRecursive->setText(QString::number(timing.recursiveMinutes));
    m_txtHour->setText(QString::number(timing.specified.hour));
    m_txtMinute->setText(QString::number(timing.specified.minute));
    const int day = timing.specified.day;
    // For example, a stored day of 9 or -1 shows "Day" at index 0, and 3 shows Wednesday.
    m_cboDay->setCurrentIndex(day >= 0 && day < m_cboDay->count() ? day : 0);
    m_chkDrive->setChecked(timing.onDriveConnected);
}

QLineEdit *PageTiming::invalidBox() const
{
    // All three boxes are checked in this order, including those in the disabled frame, and the
    // first unusable one is returned.
    for (QLineEdit *box : {m_txtRecursive, m_txtHour, m_txtMinute}) {
        int value = 0;
        if (!readNumber(box, value))
            return box;
    }
    return nullptr;
}

TimingSettings PageTiming::timing() const
{
    TimingSettings timing;
    timing.recursive = m_optRecursive->isChecked();
    // The result of readNumber is ignored, so a box that does not parse yields 0 here; invalidBox
    // is the check for that.
    readNumber(m_txtRecursive, timing.recursiveMinutes);
    timing.specified.day = m_cboDay->currentIndex();
    readNumber(m_txtHour, timing.specified.hour);
    readNumber(m_txtMinute, timing.specified.minute);
    timing.onDriveConnected = m_chkDrive->isChecked();
    return timing;
}

QString PageTiming::invalidBoxMessage(const QLineEdit *box) const
{
    QString what = QStringLiteral("the number of minutes between synchronizations");
    // The recursive box is the default, so any other box gets its wording.
    if (box == m_txtHour)
        what = QStringLiteral("the hour of the specified time");
    else if (box == m_txtMinute)
        what = QStringLiteral("the minute of the specified time");
    // 2147483647 is the largest int that toInt accepts. Hours and minutes are not limited further
    // here.
    return QStringLiteral("Please enter %1 as a whole number from 0 to 2147483647.").arg(what);
}

void PageTiming::focusBox(QLineEdit *box)
{
    // A box in the disabled frame cannot take the focus, so the radio button heading its frame
    // gets it instead, which lets the user switch to that option.
    if (box->isEnabled())
        box->setFocus();
    else
        (box == m_txtRecursive ? m_optRecursive : m_optSpecified)->setFocus();
}

// true disables the recursive frame and enables the specified one; false does the reverse.
void PageTiming::timingdisableRecursiveSpecified(bool disableRecursive)
{
    for (QWidget *control : QList<QWidget *>{m_frmRecursive, m_lblRecursive1, m_lblRecursive2})
        control->setEnabled(!disableRecursive);
    setTextBoxDisabled(m_txtRecursive, disableRecursive);
    for (QWidget *control : QList<QWidget *>{m_frmSpecified, m_lblSpecified1, m_lblSpecified2})
        control->setEnabled(disableRecursive);
    for (QWidget *control : QList<QWidget *>{m_cboDay, m_txtHour, m_txtMinute})
        setTextBoxDisabled(control, !disableRecursive);
}

void PageTiming::applyTimingChoice()
{
    // Choosing Specified and choosing neither option both disable the recursive side.
    timingdisableRecursiveSpecified(!m_optRecursive->isChecked());
}
