/*
 * Only Yes/No boxes become questions. Any other box, whatever its icon, is printed as an error and
 * answered Ok.
 */
#include "consolemessageboxes.h"

#include "console.h"
#include "questionanswerer.h"

ConsoleMessageBoxes::ConsoleMessageBoxes(Console &console, QuestionAnswerer &answerer)
    : m_console(console), m_answerer(answerer)
{}

MessageAnswer ConsoleMessageBoxes::show(const QString &text, MessageIcon, MessageButtons buttons)
{
    if (buttons == MessageButtons::YesNo)
        return m_answerer.ask(text) ? MessageAnswer::Yes : MessageAnswer::No;
    m_console.error(text);
    return MessageAnswer::Ok;
}
