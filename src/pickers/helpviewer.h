#pragma once

#include <QString>

#include <functional>

class QWidget;

// Opens the help file (gHelpFile) in the one help viewer window, at the page of a help
// context number (0: the default page). A missing file or number shows nothing.
void showHelp(QWidget *owner, qint32 contextNumber);
// Closes the help viewer if it is open.
void closeHelp();

// The page of a context number inside the help file, or "" for an unknown number.
QString helpPageForContext(qint32 contextNumber);

// Lets tests see every help request (owner, number) without a help file. nullptr removes it.
void setHelpObserver(std::function<void(QWidget *, qint32)> observer);
