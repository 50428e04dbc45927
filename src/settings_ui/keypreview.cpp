/*
 * Installs, for each call, one application-wide event filter that hands every key press inside a
 * given window to a handler before the focused control sees it. It also provides small tests a
 * handler can use: whether a key is Enter, whether it is Alt with a letter or digit and no Ctrl or
 * Meta, and pressing the focused push button. Each filter is parented to its window, so it is
 * deleted along with that window.
 */
#include "keypreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {

// Application-wide, because a control that handles a key itself would otherwise keep it
// from the window (the tab widget takes Ctrl+Tab, for one).
class KeyPreviewFilter : public QObject
{
public:
    KeyPreviewFilter(QWidget *window, std::function<bool(QKeyEvent *)> handler)
        : QObject(window), m_window(window), m_handler(std::move(handler))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Key releases and events on objects that are not widgets pass through, because returning
        // false lets Qt deliver them as usual.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        // A dialog opened over this window is a window of its own, so its keys do not reach this
        // handler.
        if (static_cast<QWidget *>(watched)->window() != m_window)
            return false;
        return m_handler(static_cast<QKeyEvent *>(event));
    }

private:
    QWidget *m_window;
    std::function<bool(QKeyEvent *)> m_handler;
};

} // namespace

void installKeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> handler)
{
    // No handle is kept. Calling this twice for one window installs two filters, and both see each
    // key until one of them returns true.
    qApp->installEventFilter(new KeyPreviewFilter(window, std::move(handler)));
}

bool isEnterKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool isUnclaimedAccessKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers others = Qt::ControlModifier | Qt::MetaModifier;
    return (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & others) &&
           ((key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) ||
            (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9));
}

bool clickFocusedButton(QWidget *window)
{
    // qobject_cast yields null both when nothing has the focus and when the focused widget is not
    // a push button, and the key is then left alone.
    auto *button = qobject_cast<QPushButton *>(window->focusWidget());
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}
