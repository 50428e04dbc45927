/*
 * Makes a bold label in the parent's font whose access key focuses the buddy.
 */
#include "boldheading.h"

#include <QLabel>

QLabel *boldHeading(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}
