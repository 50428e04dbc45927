#include "windowbuttons.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// The Motif window manager hints, which window managers read to choose a window's title-bar
// buttons and what the user may do to the window.
constexpr std::uint32_t kHintsFunctions = 1;
constexpr std::uint32_t kHintsDecorations = 2;
constexpr std::uint32_t kFunctionMove = 4;
constexpr std::uint32_t kFunctionMinimize = 8;
constexpr std::uint32_t kFunctionClose = 32;
constexpr std::uint32_t kDecorationBorder = 2;
constexpr std::uint32_t kDecorationTitle = 8;
constexpr std::uint32_t kDecorationMenu = 16;
constexpr std::uint32_t kDecorationMinimize = 32;

xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void writeHints(QWidget *window, TitleBarButtons buttons)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->internalWinId())
        return;
    static const char name[] = "_MOTIF_WM_HINTS";
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);

    std::uint32_t functions = kFunctionMove;
    std::uint32_t decorations = kDecorationBorder | kDecorationTitle;
    if (buttons == TitleBarButtons::MinimizeAndClose) {
        functions |= kFunctionMinimize | kFunctionClose;
        decorations |= kDecorationMenu | kDecorationMinimize;
    }
    // flags, functions, decorations, input mode, status
    const std::array<std::uint32_t, 5> hints{kHintsFunctions | kHintsDecorations, functions, decorations, 0,
                                             0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->internalWinId()), atom, atom,
                        32, std::uint32_t(hints.size()), hints.data());
    xcb_flush(connection);
}

// Qt writes its own hints when it makes the native window, and again when the window's flags
// change; the program's own are written over them each time the window is shown.
class TitleBarKeeper : public QObject
{
public:
    TitleBarKeeper(QWidget *window, TitleBarButtons buttons)
        : QObject(window), m_window(window), m_buttons(buttons)
    {
        window->installEventFilter(this);
        writeHints(window, buttons);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange))
            writeHints(m_window, m_buttons);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
    TitleBarButtons m_buttons;
};

} // namespace

void offerTitleBarButtons(QWidget *window, TitleBarButtons buttons)
{
    new TitleBarKeeper(window, buttons);
}
