#include "runoptionrows.h"

#include "dialoghelpers.h"
#include "settingsstore.h"

#include <QCheckBox>
#include <QVBoxLayout>

RunOptionRows::RunOptionRows(QVBoxLayout *body, QWidget *page) : QObject(page)
{
    m_chkLowPriority = new QCheckBox(QStringLiteral("Copy at &low priority"), page);
    m_chkLowPriority->setObjectName(QStringLiteral("chkLowPriority"));
    m_chkLowPriority->setToolTip(QStringLiteral("A run reads and writes only while no other program does, "
                                                "and takes the processor last."));
    // Under the check boxes above, which stand right of their pictures.
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(40, 0, 0, 0);
    rows->setSpacing(body->spacing());
    rows->addWidget(m_chkLowPriority);
    body->addLayout(rows);
}

void RunOptionRows::load(const AdvancedSettings &advanced)
{
    setCheckBoxState(m_chkLowPriority, booleanToCheckBox(advanced.lowPriority));
}

void RunOptionRows::save(AdvancedSettings &advanced) const
{
    advanced.lowPriority = checkBoxToBoolean(m_chkLowPriority);
    saveSetting(QStringLiteral("advlowp"), advanced.lowPriority);
}
