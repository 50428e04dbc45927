/*
 * The Main Control page holds two radio buttons in one exclusive group and a check box, and
 * converts between them and booleans. showEnabled and showChangedOnly load values; isEnabledChosen
 * and isChangedOnlyChosen read them back.
 */
#include "pagemaincontrol.h"

#include "dialoghelpers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>

PageMainControl::PageMainControl(QWidget *parent)
    : SettingsPage(QStringLiteral(":/icons/page-main.svg"),
                   QStringLiteral("Enables or disables Folvex's automatic synchronization."), parent),
      m_optEnabled(new QRadioButton(QStringLiteral("&Enabled"), this)),
      m_optDisabled(new QRadioButton(QStringLiteral("&Disabled"), this)),
      m_chkChangedOnly(namedWidget<QCheckBox>(QStringLiteral("chkChangedOnly"),
                                              QStringLiteral("Copy only &new and changed files"), this))
{
    m_optEnabled->setObjectName(QStringLiteral("optFolvexEnabled"));
    m_optDisabled->setObjectName(QStringLiteral("optFolvexDisabled"));
    auto *group = new QButtonGroup(this);
    group->addButton(m_optEnabled);
    group->addButton(m_optDisabled);
    // Tab stops at the checked one of the two, and the arrows move between them: Qt gets there
    // only once one of them has had the focus.
    connect(group, &QButtonGroup::buttonToggled, this, [group] {
        for (QAbstractButton *button : group->buttons())
            button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    });

    auto *choices = new QVBoxLayout;
    choices->setContentsMargins(24, 8, 0, 0);
    choices->setSpacing(10);
    choices->addWidget(m_optEnabled);
    choices->addWidget(m_optDisabled);
    choices->addSpacing(8);
    choices->addWidget(m_chkChangedOnly);
    body()->addLayout(choices);
    body()->addStretch(1);
}

void PageMainControl::showEnabled(bool enabled)
{
    (enabled ? m_optEnabled : m_optDisabled)->setChecked(true);
}

bool PageMainControl::isEnabledChosen() const
{
    // When neither button is checked yet, this returns false, just as Disabled would.
    return m_optEnabled->isChecked();
}

void PageMainControl::showChangedOnly(bool changedOnly)
{
    // The value goes through booleanToCheckBox and setCheckBoxState from dialoghelpers instead of
    // setChecked.
    setCheckBoxState(m_chkChangedOnly, booleanToCheckBox(changedOnly));
}

bool PageMainControl::isChangedOnlyChosen() const
{
    return checkBoxToBoolean(m_chkChangedOnly);
}
