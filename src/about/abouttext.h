#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The notices of the About box: nine paragraphs, each two separated by an empty line, the
// last three empty; lines end with CR LF, the text too.
QString aboutNoticeText();

// Breaks a text whose lines end with CR LF into the lines it shows in a box of the given
// width: every CR LF ends a line, and a line too wide for the box wraps at word boundaries
// (a word wider than the box at a character). Since the text ends with CR LF, the last
// element is empty.
QStringList breakIntoDisplayLines(const QString &text, const QFont &font, int width);

// "1.00.0216": major, minor with at least two digits, revision with at least four.
QString versionLabelText(int major, int minor, int revision);
