#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QSpinBox;
class QWidget;

// A number in a sentence on one line: the label (its access key reaches the box), the box
// and the unit after it, "&Warn when ... for [7] days". The children are named "lbl" + name,
// "txt" + name and "lbl" + name + "Unit".
struct NumberRow {
    QLabel *label = nullptr;
    QSpinBox *box = nullptr;
    QHBoxLayout *layout = nullptr;
};

// most: the largest number; zeroText: what the box shows for 0, which means something else.
NumberRow numberRow(const QString &name, const QString &text, const QString &unit, int most,
                    const QString &zeroText, QWidget *parent);
