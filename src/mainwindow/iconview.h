#pragma once

#include <QIcon>
#include <QWidget>

// Shows one icon at a fixed logical size, painted at the screen's own resolution.
class IconView : public QWidget
{
    Q_OBJECT
public:
    explicit IconView(QWidget *parent = nullptr, int side = 32);

    void setIcon(const QIcon &icon);
    QIcon icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_icon;
};
