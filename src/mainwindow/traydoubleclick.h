#pragma once

#include <QSystemTrayIcon>

#include <optional>

// Tells a double-click on the tray icon from the activations a tray reports. An X11 tray
// reports a click and then a double-click; a StatusNotifierItem tray reports single clicks
// only, so two left clicks within the double-click interval count as one double-click too.
// One double-click is never acted on twice, whichever way it was reported.
class TrayDoubleClick
{
public:
    // True when this activation, at msecs on a steady clock, completes a double-click.
    bool completesDoubleClick(QSystemTrayIcon::ActivationReason reason, qint64 msecs, int intervalMs);

private:
    bool withinInterval(const std::optional<qint64> &earlier, qint64 msecs, int intervalMs) const;

    std::optional<qint64> m_lastClick;
    std::optional<qint64> m_lastDoubleClick;
};
