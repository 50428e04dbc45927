/*
 * Holds the process-wide message box service behind an atomic pointer, with a silent default.
 * showMessage and askYesNo route every box through it.
 */
#include "messageboxservice.h"

#include <atomic>

namespace {

class SilentMessageBoxes : public MessageBoxService
{
public:
    MessageAnswer show(const QString &, MessageIcon, MessageButtons buttons) override
    {
        // Acknowledges OK boxes and answers every Yes/No question No.
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    }
};

SilentMessageBoxes silentService;
std::atomic<MessageBoxService *> currentService{&silentService};

} // namespace

MessageBoxService &messageBoxes()
{
    return *currentService.load();
}

void setMessageBoxService(MessageBoxService *service)
{
    currentService.store(service ? service : &silentService);
}

MessageAnswer showMessage(const QString &text, MessageIcon icon, MessageButtons buttons,
                          const QString &details)
{
    if (details.isEmpty())
        return messageBoxes().show(text, icon, buttons);
    return messageBoxes().showWithDetails(text, details, icon, buttons);
}

bool askYesNo(const QString &text, MessageIcon icon)
{
    return messageBoxes().show(text, icon, MessageButtons::YesNo) == MessageAnswer::Yes;
}
