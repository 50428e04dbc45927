#pragma once

#include <QLabel>

// A one-line label for a file path: a path wider than the label is shortened in the
// middle on screen (the whole path stays its text and its tool tip), and the label never
// asks the window for more room.
class PathLabel : public QLabel
{
    Q_OBJECT
public:
    explicit PathLabel(QWidget *parent = nullptr);

    void setPath(const QString &path);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
