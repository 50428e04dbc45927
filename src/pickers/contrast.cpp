/*
 * Computes the contrast ratio of two colours from their relative luminances, and finds the least
 * mix towards black or white that reaches a wanted ratio.
 */
#include "contrast.h"

#include <QtMath>

namespace {

double channel(double value)
{
    // Undoes sRGB's gamma for one channel in 0..1, giving its linear light.
    return value <= 0.04045 ? value / 12.92 : qPow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor mixed(const QColor &from, const QColor &to, double share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
                            float(a.greenF() + (b.greenF() - a.greenF()) * share),
                            float(a.blueF() + (b.blueF() - a.blueF()) * share));
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps black from dividing by zero: black on white gives 1.05 / 0.05 = 21.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor readableOn(const QColor &wanted, const QColor &ground, double least)
{
    if (contrastRatio(wanted, ground) >= least)
        return wanted;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor towards = contrastRatio(black, ground) > contrastRatio(white, ground) ? black : white;
    // The least change that reads: the colour keeps as much of its hue as it can.
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = mixed(wanted, towards, step / 20.0);
        if (contrastRatio(candidate, ground) >= least)
            return candidate;
    }
    return towards;
}
