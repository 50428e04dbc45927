#pragma once

#include <QString>
#include <QStringList>

// The part of a path after its last native separator ("/"); a path ending with the
// separator gives the empty text, a path without one is returned whole.
QString fileNameOf(const QString &sPath);

// The position of the first entry equal to text, or -1. Without caseSensitive letter case
// is ignored.
int findListItem(const QStringList &list, const QString &text, bool caseSensitive);
