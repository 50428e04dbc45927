#pragma once

#include <QColor>

// How well one colour reads on another: the ratio of their relative luminances as the web's
// accessibility guidelines define it, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);

// The ratio that ordinary text needs to be read by people with weaker sight.
constexpr double ReadableContrast = 4.5;

// wanted itself when it reads well enough on ground; otherwise wanted mixed step by step with
// black or white, whichever stands further from ground, until it does.
QColor readableOn(const QColor &wanted, const QColor &ground, double least = ReadableContrast);
