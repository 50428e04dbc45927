/*
 * Builds one NumberRow from a label, a spin box limited to 0..most that shows zeroText at 0, and a
 * unit label, laid out left to right before a stretch. The layout has no parent, so the caller
 * adds it somewhere.
 */
#include "numberrow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

NumberRow numberRow(const QString &name, const QString &text, const QString &unit, int most,
                    const QString &zeroText, QWidget *parent)
{
    NumberRow row;
    row.label = new QLabel(text, parent);
    row.label->setObjectName(QStringLiteral("lbl") + name);
    row.box = new QSpinBox(parent);
    row.box->setObjectName(QStringLiteral("txt") + name);
    row.box->setRange(0, most);
    row.box->setSpecialValueText(zeroText);
    // With the box as buddy, the label's access key moves the focus into the box.
    row.label->setBuddy(row.box);
    auto *unitLabel = new QLabel(unit, parent);
    unitLabel->setObjectName(QStringLiteral("lbl") + name + QStringLiteral("Unit"));
    row.layout = new QHBoxLayout;
    row.layout->setSpacing(8);
    row.layout->addWidget(row.label);
    row.layout->addWidget(row.box);
    row.layout->addWidget(unitLabel);
    row.layout->addStretch(1);
    return row;
}
