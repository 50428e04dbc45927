#pragma once

#include <QString>

#include <functional>

enum class MessageIcon { Information, Question, Warning };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// A button beside OK in a box that does not wait: its caption, and what it does once the box
// has closed. None when the caption is empty.
struct BoxAction {
    QString caption;
    std::function<void()> run;
};

// Every message box of the program goes through this service, so the GUI shows a real
// box, folvex-sync asks on the terminal and tests answer from a script. Implementations
// must be callable from any thread: the synchronization run asks from its worker.
class MessageBoxService
{
public:
    virtual ~MessageBoxService() = default;
    virtual MessageAnswer show(const QString &text, MessageIcon icon, MessageButtons buttons) = 0;
    // The same box with a longer text that the user can unfold below it ("Show
    // Details..."). A service without such an area shows the box without it.
    virtual MessageAnswer showWithDetails(const QString &text, const QString &details, MessageIcon icon,
                                          MessageButtons buttons)
    {
        Q_UNUSED(details);
        return show(text, icon, buttons);
    }
    // Takes back a question that no longer matters while it is still being asked: its box
    // goes away as if answered No. Where a question cannot be taken back this does nothing,
    // and whoever asked must not act on the answer.
    virtual void withdraw(const QString &text) { Q_UNUSED(text) }
    // Shows an OK box and returns without waiting for it to be closed, so whatever comes
    // next goes on while it stands. While the box last shown under the same key is open, it
    // takes the new text and details instead of a second box beside it. A service whose
    // boxes cannot stay open shows the box as show() does, without the action.
    virtual void showWithoutWaiting(const QString &key, const QString &text, const QString &details,
                                    MessageIcon icon, const BoxAction &action)
    {
        Q_UNUSED(key);
        Q_UNUSED(action);
        showWithDetails(text, details, icon, MessageButtons::Ok);
    }
    void showWithoutWaiting(const QString &key, const QString &text, const QString &details, MessageIcon icon)
    {
        showWithoutWaiting(key, text, details, icon, BoxAction());
    }
    // Whether the box last shown under key by showWithoutWaiting is still open.
    virtual bool isOpen(const QString &key) const
    {
        Q_UNUSED(key);
        return false;
    }
};

// The service in use. Until one is installed, boxes are not shown: OK boxes are
// acknowledged and questions answered No.
MessageBoxService &messageBoxes();
// Installs a service (not owned); nullptr restores the silent default.
void setMessageBoxService(MessageBoxService *service);

// details: the text behind "Show Details..."; none when empty.
MessageAnswer showMessage(const QString &text, MessageIcon icon = MessageIcon::Information,
                          MessageButtons buttons = MessageButtons::Ok, const QString &details = QString());
// A Yes/No question; any answer but Yes counts as No.
bool askYesNo(const QString &text, MessageIcon icon);
