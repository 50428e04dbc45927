#pragma once

#include <QString>
#include <QStringList>

// Splits text at every occurrence of delimiter (compared exactly). Empty pieces are kept,
// the empty text gives one empty piece, and only the delimiter's first character is
// dropped, so with CR LF every piece after the first starts with the LF. pieces ends with
// exactly as many elements as the returned count.
int splitString(const QString &text, QStringList &pieces, const QString &delimiter);
