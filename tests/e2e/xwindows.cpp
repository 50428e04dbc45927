/*
 * Answers questions about X windows by running xwininfo, xprop and xdotool and reading their
 * printed text, so each call starts a process and waits up to ten seconds. Output goes through
 * run(), and window ids and numbers are picked out of it with regular expressions; any missing
 * label or failed tool yields 0, an empty string or a null rectangle. outerFrame() checks
 * viewability first, then climbs the parent chain to the child of the root window.
 */
#include "xwindows.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Output of the tool, decoded in the local 8-bit encoding; empty if it is still running after ten
// seconds.
QString run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(10000))
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The hex form the tools accept after -id, e.g. 4194305 gives "0x400001".
QString hexId(WId window)
{
    return QStringLiteral("0x") + QString::number(window, 16);
}

// A number that xwininfo writes after a label, such as "Width: 399".
int field(const QString &info, const QString &label)
{
    // A missing label leaves the capture empty, so the result is 0.
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(":\\s+(-?\\d+)"));
    return pattern.match(info).captured(1).toInt();
}

// The first hex id after label, or 0 when none follows it.
WId idAfter(const QString &text, const QString &label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) +
                                     QStringLiteral("\\s*(0x[0-9a-fA-F]+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : 0;
}

} // namespace

namespace XWindows {

// Names joined by spaces, e.g. "xprop xdotool" when only xwininfo is found.
QString missingTools()
{
    QStringList missing;
    for (const char *tool : {"xwininfo", "xprop", "xdotool"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            missing.append(QLatin1String(tool));
    }
    return missing.join(QLatin1Char(' '));
}

bool windowManagerRunning()
{
    // A window manager sets this root property to its check window, so a nonzero id means one is
    // running.
    return idAfter(run(QStringLiteral("xprop"),
                       {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}),
                   QStringLiteral("window id #")) != 0;
}

QStringList allowedActions(WId window)
{
    const QString text = run(QStringLiteral("xprop"), {QStringLiteral("-id"), hexId(window),
                                                       QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    QStringList actions;
    const QRegularExpression action(QStringLiteral("_NET_WM_ACTION_([A-Z_]+)"));
    // Each suffix is collected in the order xprop prints it.
    for (const QRegularExpressionMatch &match : action.globalMatch(text))
        actions.append(match.captured(1));
    return actions;
}

QList<quint32> motifHints(WId window)
{
    const QString text = run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), hexId(window), QStringLiteral("_MOTIF_WM_HINTS")});
    QList<quint32> hints;
    const QRegularExpression number(QStringLiteral("0x([0-9a-fA-F]+)"));
    // Only the text after the first '=' is scanned, so only the listed values are read and an
    // absent property gives an empty list.
    for (const QRegularExpressionMatch &match : number.globalMatch(text.section(QLatin1Char('='), 1)))
        hints.append(match.captured(1).toUInt(nullptr, 16));
    return hints;
}

QRect outerFrame(WId window)
{
    if (!isViewable(window))
        return QRect();
    // The frame is the ancestor that is a child of the root window.
    const WId root =
        idAfter(run(QStringLiteral("xwininfo"), {QStringLiteral("-root")}), QStringLiteral("Window id:"));
    WId top = window;
    for (;;) {
        const WId parent = idAfter(
            run(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), hexId(top)}),
            QStringLiteral("Parent window id:"));
        // A failed query or a window without a parent ends the climb with no frame.
        if (parent == 0)
            return QRect();
        if (parent == root)
            break;
        top = parent;
    }
    // The window is itself a child of the root, so nothing frames it.
    if (top == window)
        return QRect();
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hexId(top)});
    const int border = field(info, QStringLiteral("Border width"));
    const QRect inside(field(info, QStringLiteral("Absolute upper-left X")),
                       field(info, QStringLiteral("Absolute upper-left Y")),
                       field(info, QStringLiteral("Width")), field(info, QStringLiteral("Height")));
    // The absolute position and size leave out the border, so the border is added on every side: x
    // 100, y 50, 400 by 300 with border 1 gives (99, 49) and 402 by 302.
    return inside.marginsAdded(QMargins(border, border, border, border));
}

bool isViewable(WId window)
{
    // xwininfo reports "IsViewable" as the map state only when the window and its ancestors are
    // mapped.
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hexId(window)})
        .contains(QLatin1String("IsViewable"));
}

WId transientFor(WId window)
{
    return idAfter(run(QStringLiteral("xprop"),
                       {QStringLiteral("-id"), hexId(window), QStringLiteral("WM_TRANSIENT_FOR")}),
                   QStringLiteral("window id #"));
}

bool hasIcon(WId window)
{
    const QString answer =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), hexId(window), QStringLiteral("-notype"),
                                      QStringLiteral("_NET_WM_ICON")});
    // With -notype the answer starts with the property name; an unset property also says "not
    // found".
    return answer.startsWith(QLatin1String("_NET_WM_ICON")) && !answer.contains(QLatin1String("not found"));
}

void minimize(WId window)
{
    // xdotool is given the id in decimal.
    run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window)});
}

} // namespace XWindows
