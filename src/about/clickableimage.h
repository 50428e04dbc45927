#pragma once

#include <QLabel>

// A picture that answers mouse clicks, as the picture links and the splash logo need.
class ClickableImage : public QLabel
{
    Q_OBJECT
public:
    explicit ClickableImage(QWidget *parent = nullptr);

    // Shows an SVG (or any picture Qt reads) at a size in device-independent pixels,
    // sharp on high-density screens.
    void setPicture(const QString &resourcePath, const QSize &size);

signals:
    // The left button was pressed and released over the picture.
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
