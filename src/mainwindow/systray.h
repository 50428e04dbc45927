#pragma once

#include "traydoubleclick.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

class QMenu;

// The program's icon in the notification area, with the tip "Folvex" and a context menu.
// A panel that starts after the program is waited for: the icon appears once it is there.
class SysTray : public QObject
{
    Q_OBJECT
public:
    // available tells whether a notification area exists now.
    SysTray(QMenu *menu, std::function<bool()> available, QObject *parent = nullptr);

    // Adds the icon with the normal picture, now or as soon as a notification area appears.
    void add();
    // Takes the icon away for good.
    void remove();
    // The icon is in a notification area, so a hidden window can be found again.
    bool isShown() const;
    void setQuickSyncImage(bool quickSync);
    bool showsQuickSyncImage() const { return m_quickSyncImage; }
    QSystemTrayIcon &icon() { return m_icon; }

    // Looks whether the notification area the icon is in is still there; when it has gone,
    // the icon waits for a new one and notificationAreaLost is emitted. Done now and then.
    void checkNotificationArea();

    // What the tray reported; public so that any source of activations can feed it.
    void handleActivation(QSystemTrayIcon::ActivationReason reason);

signals:
    void doubleClicked();
    void notificationAreaLost();

private:
    void showWhenAvailable();

    QSystemTrayIcon m_icon;
    std::function<bool()> m_available;
    QTimer m_retry{this}; // "tmrTrayRetry": a child, so that tests find it instead of waiting
    QTimer m_watch;
    QElapsedTimer m_steadyClock;
    TrayDoubleClick m_doubleClick;
    bool m_wanted = false;
    bool m_quickSyncImage = false;
};
