#include "systray.h"

#include "pictures.h"

#include <QApplication>
#include <QMenu>

namespace {
// How often a missing notification area is looked for again.
constexpr int RetryIntervalMs = 3000;
} // namespace

SysTray::SysTray(QMenu *menu, std::function<bool()> available, QObject *parent)
    : QObject(parent), m_available(std::move(available))
{
    m_icon.setIcon(Pictures::trayIcon(false));
    m_icon.setToolTip(QStringLiteral("Folvex"));
    m_icon.setContextMenu(menu);
    m_retry.setInterval(RetryIntervalMs);
    m_steadyClock.start();
    connect(&m_retry, &QTimer::timeout, this, &SysTray::showWhenAvailable);
    connect(&m_icon, &QSystemTrayIcon::activated, this, &SysTray::handleActivation);
}

void SysTray::add()
{
    m_wanted = true;
    showWhenAvailable();
    if (!m_icon.isVisible())
        m_retry.start();
}

void SysTray::remove()
{
    m_wanted = false;
    m_retry.stop();
    m_icon.hide();
}

bool SysTray::isShown() const
{
    return m_icon.isVisible() && m_available();
}

void SysTray::setQuickSyncImage(bool quickSync)
{
    m_quickSyncImage = quickSync;
    m_icon.setIcon(Pictures::trayIcon(quickSync, m_warningMark));
}

void SysTray::setWarningMark(bool warning)
{
    if (warning == m_warningMark)
        return;
    m_warningMark = warning;
    m_icon.setIcon(Pictures::trayIcon(m_quickSyncImage, warning));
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
    m_retry.stop();
}
