#include "outersize.h"

#include "fontscale.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

class OuterSizeKeeper : public QObject
{
public:
    OuterSizeKeeper(QWidget *window, const QSize &outer)
        : QObject(window), m_window(window), m_outer(FontScale(window).size(outer))
    {
        window->installEventFilter(this);
        applySize();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            watchNativeWindow();
            applySize();
            returnToPlace();
            break;
        // The frame is read afresh after the window manager has placed, sized or mapped the
        // window: one of these follows each time it frames the window anew.
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
        case QEvent::WindowActivate:
            applySize();
            notePlace();
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The widget is not told when its native window is exposed; the native window is.
    void watchNativeWindow()
    {
        QWindow *native = m_window->windowHandle();
        if (native && native != m_watched) {
            native->installEventFilter(this);
            m_watched = native;
        }
    }

    QMargins currentFrame() const
    {
        return m_window->windowHandle() ? m_window->windowHandle()->frameMargins() : QMargins();
    }

    void applySize()
    {
        QMargins frame = currentFrame();
        // Hidden, or shown but not framed yet: the window manager will put back the frame it
        // had, so its margins count now.
        if (frame.isNull())
            frame = m_lastFrame;
        else
            m_lastFrame = frame;
        const QSize inner = QSize(m_outer.width() - frame.left() - frame.right(),
                                  m_outer.height() - frame.top() - frame.bottom())
                                .expandedTo(m_window->minimumSizeHint());
        if (m_window->size() != inner || m_window->minimumSize() != inner || m_window->maximumSize() != inner)
            m_window->setFixedSize(inner);
    }

    // Where the window stands while the window manager shows it framed. The window itself, not
    // its frame, is what is remembered: the frame's place is not known yet when it is shown
    // again, and a window placed by itself keeps its place inside the frame put back around it.
    void notePlace()
    {
        if (m_window->isVisible() && !m_window->isMinimized() && !currentFrame().isNull())
            m_place = m_window->geometry().topLeft();
    }

    // A window manager places a window that does not say where it wants to be anew each time
    // it is mapped, so the window says it even where it has not moved.
    void returnToPlace()
    {
        if (!m_place)
            return;
        if (m_window->geometry().topLeft() != *m_place)
            m_window->setGeometry(QRect(*m_place, m_window->size()));
        if (QWindow *native = m_window->windowHandle())
            native->setPosition(*m_place);
    }

    QWidget *m_window;
    QSize m_outer;
    QMargins m_lastFrame;
    std::optional<QPoint> m_place;
    QPointer<QWindow> m_watched;
};

} // namespace

void keepOuterSize(QWidget *window, const QSize &outer)
{
    new OuterSizeKeeper(window, outer);
}
