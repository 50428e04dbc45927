/*
 * Lays out three advanced run options (low priority, holding scheduled runs on battery, and the
 * quiet time of sets copied soon after a change) as indented rows appended to a page's body
 * layout, and moves their values between AdvancedSettings and the controls. The constructor must
 * come first, since load and save use the three widgets it creates. load brings a stored quiet
 * time into the box's range; save writes every value both into the record and to the settings
 * store under its own key. The object is a child of the page and lives as long as it does.
 */
#include "runoptionrows.h"

#include "dialoghelpers.h"
#include "numberrow.h"
#include "powersupply.h"
#include "settingsstore.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// An hour of quiet is the longest wait that still copies "soon".
constexpr int kMostQuietSeconds = 3600;

} // namespace

RunOptionRows::RunOptionRows(QVBoxLayout *body, QWidget *page, bool powerSupplyKnown) : QObject(page)
{
    m_chkLowPriority = new QCheckBox(QStringLiteral("Copy at &low priority"), page);
    m_chkLowPriority->setObjectName(QStringLiteral("chkLowPriority"));
    m_chkLowPriority->setToolTip(QStringLiteral("A run reads and writes only while no other program does, "
                                                "and takes the processor last."));
    m_chkBattery = new QCheckBox(QStringLiteral("Do not start scheduled runs on &battery"), page);
    m_chkBattery->setObjectName(QStringLiteral("chkBattery"));
    // Only the tip depends on powerSupplyKnown; the box stays usable either way, so its choice is
    // still loaded and saved.
    m_chkBattery->setToolTip(
        powerSupplyKnown
            ? QStringLiteral("A scheduled run due while the computer runs on battery waits, and runs once "
                             "on mains power. Runs you start yourself always start.")
            : QStringLiteral("This computer does not tell whether it runs on battery (UPower is not "
                             "installed or not running): this option has no effect."));
    // A set copied soon after its files change waits until they have been left alone a while.
    const NumberRow quiet = numberRow(QStringLiteral("QuietTime"),
                                      QStringLiteral("Copy a set soon after a change, once &quiet for"),
                                      QStringLiteral("seconds"), kMostQuietSeconds, QString(), page);
    m_txtQuietSeconds = quiet.box;
    // The box accepts 1 up to kMostQuietSeconds; a quiet time of 0 cannot be entered.
    m_txtQuietSeconds->setMinimum(1);
    m_txtQuietSeconds->setToolTip(QStringLiteral("For the sets marked \"Copy soon after its files change\": "
                                                 "how long their files must stay unchanged before they are "
                                                 "copied."));
    // Under the check boxes above, which stand right of their pictures; a little closer
    // together than those, so that the page keeps the dialog's designed size.
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(40, 0, 0, 0);
    // The rows stand 4 pixels closer than the body's own spacing, never below 0: a body spacing of
    // 10 gives 6, a spacing of 2 gives 0.
    rows->setSpacing(qMax(0, body->spacing() - 4));
    rows->addWidget(m_chkLowPriority);
    rows->addWidget(m_chkBattery);
    rows->addLayout(quiet.layout);
    body->addLayout(rows);
}

void RunOptionRows::load(const AdvancedSettings &advanced)
{
    setCheckBoxState(m_chkLowPriority, booleanToCheckBox(advanced.lowPriority));
    setCheckBoxState(m_chkBattery, booleanToCheckBox(advanced.holdOnBattery));
    // A stored value outside the box's range is clamped before it is shown: 0 shows as 1, 5000 as
    // 3600.
    m_txtQuietSeconds->setValue(qBound(1, advanced.quietSeconds, kMostQuietSeconds));
}

void RunOptionRows::save(AdvancedSettings &advanced) const
{
    advanced.lowPriority = checkBoxToBoolean(m_chkLowPriority);
    advanced.holdOnBattery = checkBoxToBoolean(m_chkBattery);
    advanced.quietSeconds = m_txtQuietSeconds->value();
    // The record is updated first, so the caller's AdvancedSettings matches what is stored; the
    // quiet time is stored as a 32-bit integer.
    saveSetting(QStringLiteral("advlowp"), advanced.lowPriority);
    saveSetting(QStringLiteral("advbatt"), advanced.holdOnBattery);
    saveSetting(QStringLiteral("advquie"), qint32(advanced.quietSeconds));
}
