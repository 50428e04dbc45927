#pragma once

#include "messageboxservice.h"

#include <QList>
#include <QMutex>
#include <QString>

// Answers message boxes from a script and records every box shown. Installs itself while
// it lives. Thread-safe, so a run on a worker thread can ask it too.
class ScriptedMessageBoxes : public MessageBoxService
{
public:
    struct Shown {
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
        QString details; // the text behind "Show Details...", empty for none
    };

    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;

    MessageAnswer show(const QString &text, MessageIcon icon, MessageButtons buttons) override;
    MessageAnswer showWithDetails(const QString &text, const QString &details, MessageIcon icon,
                                  MessageButtons buttons) override;

    // Queues the answers to the next questions; when none is queued a question gets
    // the default answer.
    void answerNext(MessageAnswer answer);
    void setDefaultAnswer(MessageAnswer answer);

    QList<Shown> shown() const;
    QStringList texts() const;
    void clear();

private:
    mutable QMutex m_mutex;
    QList<Shown> m_shown;
    QList<MessageAnswer> m_answers;
    MessageAnswer m_defaultAnswer = MessageAnswer::No;
};
