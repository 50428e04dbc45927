#include "traydoubleclick.h"

bool TrayDoubleClick::withinInterval(const std::optional<qint64> &earlier, qint64 msecs, int intervalMs) const
{
    return earlier && msecs - *earlier >= 0 && msecs - *earlier <= intervalMs;
}

bool TrayDoubleClick::completesDoubleClick(QSystemTrayIcon::ActivationReason reason, qint64 msecs,
                                           int intervalMs)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        m_lastClick.reset();
        if (withinInterval(m_lastDoubleClick, msecs, intervalMs)) {
            // The tray's own report of a double-click already counted from its two clicks.
            m_lastDoubleClick.reset();
            return false;
        }
        m_lastDoubleClick = msecs;
        return true;
    case QSystemTrayIcon::Trigger:
        if (withinInterval(m_lastDoubleClick, msecs, intervalMs))
            return false; // a click that belongs to the double-click just acted on
        if (withinInterval(m_lastClick, msecs, intervalMs)) {
            m_lastClick.reset();
            m_lastDoubleClick = msecs;
            return true;
        }
        m_lastClick = msecs;
        return false;
    default: return false;
    }
}
