#pragma once

#include "synchost.h"

#include <QString>

// Asks a run's warning question (Yes/No) and waits for the answer at most limitMinutes,
// measured by the program's clock; 0 waits for ever. A question still open then is taken
// back and counts as unanswered. GUI thread.
WarningAnswer askWithinLimit(const QString &text, int limitMinutes);
