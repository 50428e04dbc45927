#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QFont;
class QWidget;

// The program's windows are laid out for one font: DejaVu Sans at 9 points on a 96 dpi screen.
// A larger font scales their sizes and positions the way dialog units scale a dialog: widths
// with the font's average character width, heights with its line height. A smaller font keeps
// the layout as drawn. Screen scale factors need nothing here: they scale everything alike.
class FontScale
{
public:
    explicit FontScale(const QFont &font);
    // The widget's own font.
    explicit FontScale(const QWidget *widget);

    double xFactor() const { return m_x; }
    double yFactor() const { return m_y; }
    bool isIdentity() const { return m_x == 1.0 && m_y == 1.0; }

    int x(int designed) const;
    int y(int designed) const;
    QSize size(const QSize &designed) const;
    QPoint point(const QPoint &designed) const;
    QRect rect(const QRect &designed) const;
    QMargins margins(const QMargins &designed) const;

private:
    double m_x = 1.0;
    double m_y = 1.0;
};

// Fixes the window's size at designed, scaled with its font, or larger where its layout needs
// more to show every text at that width. A designed height of 0 takes the height the layout
// needs. Call it once the window holds its texts: a description set after would not fit.
void fixSizeToFont(QWidget *window, const QSize &designed);

// The first size of a window that the user may resize: designed, scaled with the window's font,
// but no larger than nine tenths of its screen's free room, so that a large font on a small
// screen leaves its frame, its scroll bars and its buttons in sight.
QSize firstSizeOnScreen(const QWidget *window, const QSize &designed);

// Scales the margins, the spacing and the fixed spaces of every layout in window with the
// window's font, once: a second call finds them scaled already.
void scaleLayoutsToFont(QWidget *window);
