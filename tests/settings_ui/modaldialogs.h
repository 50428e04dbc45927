#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

// Runs action on the next modal dialog of type T to open, from inside that dialog's own event
// loop. A dialog the action leaves open is cancelled afterwards, so a failed check inside the
// action cannot leave the test waiting for ever.
template <typename T> void whenModalOpens(std::function<void(T *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        QPointer<T> dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    timer->start();
}
