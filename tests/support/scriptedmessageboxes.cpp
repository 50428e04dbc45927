#include "scriptedmessageboxes.h"

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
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
    m_shown.append({text, icon, buttons, details, QString()});
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return m_defaultAnswer;
}

void ScriptedMessageBoxes::showWithoutWaiting(const QString &key, const QString &text, const QString &details,
                                              MessageIcon icon)
{
    QMutexLocker lock(&m_mutex);
    m_shown.append({text, icon, MessageButtons::Ok, details, key});
    if (!m_openKeys.contains(key))
        m_openKeys.append(key);
}

bool ScriptedMessageBoxes::isOpen(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_openKeys.contains(key);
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
    QMutexLocker lock(&m_mutex);
    m_shown.clear();
    m_answers.clear();
    m_openKeys.clear();
}
