#pragma once

#include <QString>

class QLabel;
class QWidget;

// A bold label over a list, whose access key puts the focus on the list (buddy).
QLabel *boldHeading(const QString &text, QWidget *buddy, QWidget *parent);
