/*
 * Splits by repeated exact search for the delimiter: each match ends a piece, and the text after
 * the last match, possibly empty, is the final piece.
 */
#include "splitstring.h"

int splitString(const QString &text, QStringList &pieces, const QString &delimiter)
{
    pieces.clear();
    if (delimiter.isEmpty()) {
        pieces.append(text);
        return 1;
    }
    qsizetype start = 0;
    for (;;) {
        const qsizetype p = text.indexOf(delimiter, start, Qt::CaseSensitive);
        if (p < 0) {
            pieces.append(text.mid(start));
            return int(pieces.size());
        }
        pieces.append(text.mid(start, p - start));
        start = p + 1;
    }
}
