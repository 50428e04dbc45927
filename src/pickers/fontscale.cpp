/*
 * Measures a font against the one the layouts were drawn for and scales designed pixel values by
 * the ratio: widths by average character width, heights by line height. The designed measures are
 * taken once per run. FontScale holds both factors, never below 1, and the free functions use it
 * to size windows and to scale each layout's margins, spacing and spacers, once per window.
 */
#include "fontscale.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QImage>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const char *const kScaledProperty = "folvexScaledToFont";

// The text dialog units measure a font's average character width with.
const QString kAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");

struct BaseUnits {
    double width = 0;
    double height = 0;
};

BaseUnits baseUnits(const QFontMetricsF &metrics)
{
    // The average is taken over all 52 letters, so no single narrow or wide letter sets the unit.
    return {metrics.horizontalAdvance(kAlphabet) / double(kAlphabet.size()), metrics.height()};
}

// The units of the font the layouts were drawn for, measured as a 96 dpi screen shows it.
const BaseUnits &designedUnits()
{
    static const BaseUnits units = [] {
        // An image with 96 dots per inch serves as the paint device, so the measures do not depend
        // on the real screen.
        QImage screen96(1, 1, QImage::Format_ARGB32);
        // 96 dots per inch over 0.0254 metres per inch is about 3779.5, rounded to 3780 dots per
        // metre.
        const int dotsPerMeter = int(std::lround(96 / 0.0254));
        screen96.setDotsPerMeterX(dotsPerMeter);
        screen96.setDotsPerMeterY(dotsPerMeter);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9);
        return baseUnits(QFontMetricsF(font, &screen96));
    }();
    return units;
}

int scaled(int designed, double factor)
{
    // Rounded to the nearest pixel: 11 at a factor of 1.25 is 13.75, giving 14.
    return int(std::lround(designed * factor));
}

void scaleLayout(QLayout *layout, const FontScale &scale)
{
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(scale.margins(margins));
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        // A negative spacing means the style's default, which is left as it is.
        if (grid->horizontalSpacing() >= 0)
            grid->setHorizontalSpacing(scale.x(grid->horizontalSpacing()));
        if (grid->verticalSpacing() >= 0)
            grid->setVerticalSpacing(scale.y(grid->verticalSpacing()));
    } else if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
        // A row spaces its items across, so its spacing scales as a width; a column's spacing
        // scales as a height.
        const bool across =
            box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
        if (box->spacing() >= 0)
            box->setSpacing(across ? scale.x(box->spacing()) : scale.y(box->spacing()));
    }
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (QSpacerItem *spacer = item->spacerItem()) {
            const QSize hint = spacer->sizeHint();
            const QSizePolicy policy = spacer->sizePolicy();
            spacer->changeSize(scale.x(hint.width()), scale.y(hint.height()), policy.horizontalPolicy(),
                               policy.verticalPolicy());
        } else if (QLayout *inner = item->layout()) {
            // Inner layouts hang off items, not widgets, so only this recursion reaches them.
            scaleLayout(inner, scale);
        }
    }
}

} // namespace

FontScale::FontScale(const QFont &font)
{
    const BaseUnits actual = baseUnits(QFontMetricsF(font));
    const BaseUnits &designed = designedUnits();
    // A font that measured nothing keeps the factor 1.
    if (designed.width > 0)
        m_x = qMax(1.0, actual.width / designed.width);
    if (designed.height > 0)
        m_y = qMax(1.0, actual.height / designed.height);
}

FontScale::FontScale(const QWidget *widget) : FontScale(widget->font())
{}

int FontScale::x(int designed) const
{
    return scaled(designed, m_x);
}

int FontScale::y(int designed) const
{
    return scaled(designed, m_y);
}

QSize FontScale::size(const QSize &designed) const
{
    return {x(designed.width()), y(designed.height())};
}

QPoint FontScale::point(const QPoint &designed) const
{
    return {x(designed.x()), y(designed.y())};
}

QRect FontScale::rect(const QRect &designed) const
{
    return {point(designed.topLeft()), size(designed.size())};
}

QMargins FontScale::margins(const QMargins &designed) const
{
    return {x(designed.left()), y(designed.top()), x(designed.right()), y(designed.bottom())};
}

void fixSizeToFont(QWidget *window, const QSize &designed)
{
    const QSize scaled = FontScale(window).size(designed);
    // The layout's minimum width wins over a smaller scaled width, and the height is then taken at
    // that width.
    const int width = qMax(scaled.width(), window->minimumSizeHint().width());
    const int needed =
        window->hasHeightForWidth() ? window->heightForWidth(width) : window->sizeHint().height();
    window->setFixedSize(width, std::max({scaled.height(), needed, window->minimumSizeHint().height()}));
}

QSize firstSizeOnScreen(const QWidget *window, const QSize &designed)
{
    QSize size = FontScale(window).size(designed);
    if (const QScreen *shownOn = window->screen())
        size = size.boundedTo(shownOn->availableGeometry().size() * 9 / 10);
    return size;
}

void scaleLayoutsToFont(QWidget *window)
{
    if (window->property(kScaledProperty).toBool())
        return;
    // The window is marked before the identity check, so even a window that needs no scaling is
    // not measured again.
    window->setProperty(kScaledProperty, true);
    const FontScale scale(window);
    if (scale.isIdentity())
        return;
    // Nested layouts are reached through the widgets' own top layouts and their items.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : std::as_const(widgets)) {
        // A child that is a window of its own is left to its own call.
        if (widget->window() != window)
            continue;
        if (QLayout *layout = widget->layout())
            scaleLayout(layout, scale);
    }
}
