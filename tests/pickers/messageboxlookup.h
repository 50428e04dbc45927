#pragma once

// Finding the message boxes of GuiMessageBoxes on the screen and their parts, for the tests.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTextEdit>

// The message boxes on the screen.
inline QList<QMessageBox *> visibleBoxes()
{
    QList<QMessageBox *> found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            found.append(box);
    }
    return found;
}

// The details of a run that could not copy 500 files.
inline QString manyFailures()
{
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines
            << QStringLiteral("Could not copy /home/ann/photos/%1.jpg to /media/stick/photos/%1.jpg").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// Unfolds the box's details with its "Show Details..." button; the list of the details, or
// null where the box has none.
inline QTextEdit *unfoldDetails(QMessageBox *box)
{
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::ActionRole)
            button->click();
    }
    return box->findChild<QTextEdit *>();
}
