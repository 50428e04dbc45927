#pragma once

#include "messageboxservice.h"

#include <QString>

// The box that tells how a run ended. It never waits for the user, so later runs keep their
// schedule while it stands open; and there is one at most: a later outcome takes the place of
// the one still open, and says how many runs have ended so since the box was first shown.
class OutcomeBox
{
public:
    // action: a button beside OK that leads to the cure, or none.
    void show(const QString &message, const QString &details, const BoxAction &action = BoxAction());

    // The text of the box after runs such outcomes since it was first shown.
    static QString text(const QString &message, int runs);
    static QString key();

private:
    int m_runs = 0;
};
