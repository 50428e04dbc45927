#pragma once

#include "messageboxservice.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QMessageBox;

// Message boxes titled "Folvex". A call from another thread is carried to the GUI thread
// and waits there for the user's answer. A box belongs to the window of the program that is
// active when it is shown: it stands centred over that window, the window manager keeps it
// above it, and it carries that window's icon.
class GuiMessageBoxes : public QObject, public MessageBoxService
{
    Q_OBJECT
public:
    explicit GuiMessageBoxes(QObject *parent = nullptr);
    MessageAnswer show(const QString &text, MessageIcon icon, MessageButtons buttons) override;
    MessageAnswer showWithDetails(const QString &text, const QString &details, MessageIcon icon,
                                  MessageButtons buttons) override;
    // GUI thread.
    void withdraw(const QString &text) override;
    // A box that blocks nothing: the main window and the other boxes stay usable while it is
    // open. It is a window of its own, which stays when the main window is minimized or
    // hidden. From another thread the box is shown on the GUI thread, without waiting.
    void showWithoutWaiting(const QString &key, const QString &text, const QString &details, MessageIcon icon,
                            const BoxAction &action) override;
    using MessageBoxService::showWithoutWaiting;
    // GUI thread.
    bool isOpen(const QString &key) const override;

    // The window boxes belong to while no window of the program is active, as long as it is
    // shown; none gives such boxes no owner.
    void setParentWindow(QWidget *window);

private:
    // The window a box shown now belongs to, or nullptr.
    QWidget *ownerWindow() const;
    MessageAnswer showHere(const QString &text, MessageIcon icon, MessageButtons buttons,
                           const QString &details = QString());

    QPointer<QWidget> m_parentWindow;
    QList<QPointer<QMessageBox>> m_openBoxes;
    QHash<QString, QPointer<QMessageBox>> m_boxesByKey;
};
