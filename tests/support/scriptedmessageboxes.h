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
        QString key;     // for a box shown without waiting; empty for one that waited
    };

    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;

    MessageAnswer show(const QString &text, MessageIcon icon, MessageButtons buttons) override;
    MessageAnswer showWithDetails(const QString &text, const QString &details, MessageIcon icon,
                                  MessageButtons buttons) override;
    // Recorded like any other box, and open until closeBox(key).
    void showWithoutWaiting(const QString &key, const QString &text, const QString &details,
                            MessageIcon icon) override;
    bool isOpen(const QString &key) const override;
    // The user closes the box shown under key.
    void closeBox(const QString &key);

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
    QStringList m_openKeys;
    MessageAnswer m_defaultAnswer = MessageAnswer::No;
};
