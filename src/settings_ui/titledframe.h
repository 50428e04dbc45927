#pragma once

#include <QWidget>

class QAbstractButton;

// A frame whose title is a button standing on its top edge. The button is not inside the
// frame, so disabling the frame never disables its title. The frame's line leaves a gap
// where the title stands.
class TitledFrame : public QWidget
{
public:
    TitledFrame(QAbstractButton *title, QWidget *frame, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize withTitle(QSize frameSize) const;
    int titleOverhang() const;

    QAbstractButton *m_title;
    QWidget *m_frame;
};
