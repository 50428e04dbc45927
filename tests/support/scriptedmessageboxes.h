#pragma once

#include "messageboxservice.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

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
        QString action;  // the caption of its button beside OK; empty for none
    };

    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;

    MessageAnswer show(const QString &text, MessageIcon icon, MessageButtons buttons) override;
    MessageAnswer showWithDetails(const QString &text, const QString &details, MessageIcon icon,
                                  MessageButtons buttons) override;
    // Recorded like any other box, and open until closeBox(key).
    void showWithoutWaiting(const QString &key, const QString &text, const QString &details, MessageIcon icon,
                            const BoxAction &action) override;
    using MessageBoxService::showWithoutWaiting;
    // The user presses the button beside OK of the box shown under key, which closes it.
    void pressAction(const QString &key);
    bool isOpen(const QString &key) const override;
    // A held question is withdrawn: it ends as if answered No.
    void withdraw(const QString &text) override;
    // The user closes the box shown under key.
    void closeBox(const QString &key);

    // Queues the answers to the next questions; when none is queued a question gets
    // the default answer.
    void answerNext(MessageAnswer answer);
    void setDefaultAnswer(MessageAnswer answer);
    // Questions asked on the GUI thread stay open, the event loop going on, until they are
    // withdrawn or answerHeld() answers them: a user who is not there.
    void holdQuestions(bool hold);
    // Called on the GUI thread as a question begins to be held: what happens meanwhile.
    std::function<void(const QString &question)> whileHeld;
    // The user answers the question held open now.
    void answerHeld(MessageAnswer answer);
    // The question held open now, or empty.
    QString heldQuestion() const;
    int withdrawnCount() const;

    QList<Shown> shown() const;
    QStringList texts() const;
    void clear();

private:
    mutable QMutex m_mutex;
    QList<Shown> m_shown;
    QList<MessageAnswer> m_answers;
    QStringList m_openKeys;
    QHash<QString, std::function<void()>> m_actions;
    MessageAnswer m_defaultAnswer = MessageAnswer::No;
    bool m_holdQuestions = false;
    QString m_held;
    std::optional<MessageAnswer> m_heldAnswer;
    int m_withdrawn = 0;
};
