/*
 * Implements a scripted message-box service for tests. While an instance lives it is the installed
 * service, and every box shown is recorded under one mutex. Questions take the answers queued by
 * answerNext in order, and then the default answer. When holding is on, a question asked on the
 * GUI thread waits, with the event loop running, until answerHeld or withdraw supplies the answer.
 * Boxes shown without waiting stay open under their key until pressAction or closeBox removes it.
 */
#include "scriptedmessageboxes.h"

#include <QCoreApplication>
#include <QThread>

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    // The destructor sets the service back to none, so code that runs after this object goes finds
    // no service installed.
    setMessageBoxService(this);
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    setMessageBoxService(nullptr);
}

MessageAnswer ScriptedMessageBoxes::show(const QString &text, MessageIcon icon, MessageButtons buttons)
{
    return showWithDetails(text, QString(), icon, buttons);
}

MessageAnswer ScriptedMessageBoxes::showWithDetails(const QString &text, const QString &details,
                                                    MessageIcon icon, MessageButtons buttons)
{
    QMutexLocker lock(&m_mutex);
    m_shown.append({text, icon, buttons, details, QString(), QString()});
    // An Ok-only box is recorded, but it uses no queued answer and is never held.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    // Only the GUI thread is held. A question from any other thread takes the queued or default
    // answer below.
    if (m_holdQuestions && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        m_held = text;
        m_heldAnswer.reset();
        if (whileHeld) {
            // The mutex is released around whileHeld and around each event-loop pass. This lets
            // the callback, answerHeld and withdraw, which all lock it, run meanwhile without
            // deadlock.
            lock.unlock();
            whileHeld(text);
            lock.relock();
        }
        while (!m_heldAnswer) {
            lock.unlock();
            // Waits up to 20 ms for events, then relocks and checks the answer again.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            lock.relock();
        }
        m_held.clear();
        return *m_heldAnswer;
    }
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return m_defaultAnswer;
}

void ScriptedMessageBoxes::showWithoutWaiting(const QString &key, const QString &text, const QString &details,
                                              MessageIcon icon, const BoxAction &action)
{
    QMutexLocker lock(&m_mutex);
    m_shown.append({text, icon, MessageButtons::Ok, details, key, action.caption});
    m_actions.insert(key, action.run);
    if (!m_openKeys.contains(key))
        m_openKeys.append(key);
}

bool ScriptedMessageBoxes::isOpen(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_openKeys.contains(key);
}

void ScriptedMessageBoxes::withdraw(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    // Only a held, unanswered question with exactly this text is withdrawn. A second withdraw
    // finds the answer already set and does not count again.
    if (!m_held.isEmpty() && m_held == text && !m_heldAnswer) {
        m_heldAnswer = MessageAnswer::No;
        ++m_withdrawn;
    }
}

void ScriptedMessageBoxes::holdQuestions(bool hold)
{
    QMutexLocker lock(&m_mutex);
    m_holdQuestions = hold;
}

void ScriptedMessageBoxes::answerHeld(MessageAnswer answer)
{
    QMutexLocker lock(&m_mutex);
    if (!m_held.isEmpty())
        m_heldAnswer = answer;
}

QString ScriptedMessageBoxes::heldQuestion() const
{
    QMutexLocker lock(&m_mutex);
    // Once answered, the question reads as empty, even before showWithDetails clears m_held.
    return m_heldAnswer ? QString() : m_held;
}

int ScriptedMessageBoxes::withdrawnCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_withdrawn;
}

void ScriptedMessageBoxes::pressAction(const QString &key)
{
    std::function<void()> run;
    {
        QMutexLocker lock(&m_mutex);
        // The box is closed before its action runs. The action runs outside the lock, so it may
        // show further boxes.
        m_openKeys.removeAll(key);
        run = m_actions.value(key);
    }
    if (run)
        run();
}

void ScriptedMessageBoxes::closeBox(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_openKeys.removeAll(key);
}

void ScriptedMessageBoxes::answerNext(MessageAnswer answer)
{
    QMutexLocker lock(&m_mutex);
    m_answers.append(answer);
}

void ScriptedMessageBoxes::setDefaultAnswer(MessageAnswer answer)
{
    QMutexLocker lock(&m_mutex);
    m_defaultAnswer = answer;
}

QList<ScriptedMessageBoxes::Shown> ScriptedMessageBoxes::shown() const
{
    QMutexLocker lock(&m_mutex);
    return m_shown;
}

QStringList ScriptedMessageBoxes::texts() const
{
    QMutexLocker lock(&m_mutex);
    QStringList result;
    for (const Shown &s : m_shown)
        result << s.text;
    return result;
}

void ScriptedMessageBoxes::clear()
{
    // Clears the records, queued answers and open keys. The default answer, the holding flag,
    // stored actions and the withdrawn count stay as they were.
    QMutexLocker lock(&m_mutex);
    m_shown.clear();
    m_answers.clear();
    m_openKeys.clear();
}
