#include "windowsweep.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

// Closing one window can close or delete others, so the list is taken first and
// re-checked for each.
template <typename Predicate> void closeWindowsWhere(Predicate wanted)
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget> &window : std::as_const(windows)) {
        if (window && window->isVisible() && wanted(window.data()))
            window->close();
    }
}

} // namespace

void closeMessageBoxes()
{
    closeWindowsWhere([](QWidget *window) { return qobject_cast<QMessageBox *>(window) != nullptr; });
}

void closeOtherWindows(const QWidget *keep)
{
    closeWindowsWhere([keep](QWidget *window) { return window != keep; });
}
