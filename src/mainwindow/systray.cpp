/*
 * Keeps the tray icon shown only while a notification area exists. A retry timer looks until one
 * appears; then a watch timer looks until it vanishes, which hides the icon, restarts the retry
 * and reports the loss.
 */
#include "systray.h"

#include "pictures.h"

#include <QApplication>
#include <QMenu>

namespace {
// How often a missing notification area is looked for again, and a present one looked at.
constexpr int RetryIntervalMs = 3000;
constexpr int WatchIntervalMs = 2000;
} // namespace

SysTray::SysTray(QMenu *menu, std::function<bool()> available, QObject *parent)
    : QObject(parent), m_available(std::move(available))
{
    m_icon.setIcon(Pictures::trayIcon(false));
    m_icon.setToolTip(QStringLiteral("Folvex"));
    m_icon.setContextMenu(menu);
    m_retry.setObjectName(QStringLiteral("tmrTrayRetry"));
    m_retry.setInterval(RetryIntervalMs);
    // Steady time stamps for the activations that handleActivation pairs into double clicks.
    m_steadyClock.start();
    m_watch.setInterval(WatchIntervalMs);
    connect(&m_retry, &QTimer::timeout, this, &SysTray::showWhenAvailable);
    connect(&m_watch, &QTimer::timeout, this, &SysTray::checkNotificationArea);
    connect(&m_icon, &QSystemTrayIcon::activated, this, &SysTray::handleActivation);
}

void SysTray::add()
{
    m_wanted = true;
    showWhenAvailable();
    // With no notification area yet, the retry timer calls showWhenAvailable every three seconds.
    if (!m_icon.isVisible())
        m_retry.start();
}

void SysTray::remove()
{
    m_wanted = false;
    m_retry.stop();
    m_watch.stop();
    m_icon.hide();
}

void SysTray::checkNotificationArea()
{
    // Nothing to do while the icon is unwanted, already hidden, or its area is still there.
    if (!m_wanted || !m_icon.isVisible() || m_available())
        return;
    m_watch.stop();
    m_icon.hide();
    m_retry.start();
    emit notificationAreaLost();
}

bool SysTray::isShown() const
{
    return m_icon.isVisible() && m_available();
}

void SysTray::setQuickSyncImage(bool quickSync)
{
    m_quickSyncImage = quickSync;
    m_icon.setIcon(Pictures::trayIcon(quickSync));
}

void SysTray::handleActivation(QSystemTrayIcon::ActivationReason reason)
{
    if (m_doubleClick.completesDoubleClick(reason, m_steadyClock.elapsed(),
                                           QApplication::doubleClickInterval()))
        emit doubleClicked();
}

void SysTray::showWhenAvailable()
{
    if (!m_wanted || !m_available())
        return;
    m_icon.show();
    // Retry stops and the watch starts: once the icon is shown, the loss of its area is what is
    // looked for.
    m_retry.stop();
    m_watch.start();
}
