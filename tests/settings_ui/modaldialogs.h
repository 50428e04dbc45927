#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

// Runs action on the next modal dialog of type T to open, from inside that dialog's own event
// loop. A dialog the action leaves open is cancelled afterwards, so a failed check inside the
// action cannot leave the test waiting for ever. The timer that waits for the dialog is
// returned, so that a test that expects no dialog can stop waiting.
template <typename T> QTimer *whenModalOpens(std::function<void(T *)> action)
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
    return timer;
}

// Waits for no modal dialog: fails the test if one of type T opens meanwhile.
template <typename T> class NoModalExpected
{
public:
    NoModalExpected() : m_timer(whenModalOpens<T>([this](T *) { m_opened = true; })) {}
    ~NoModalExpected() { delete m_timer; }
    bool opened() const { return m_opened; }

private:
    QPointer<QTimer> m_timer;
    bool m_opened = false;
};
