#pragma once

#include "messageboxservice.h"

class Console;
class QuestionAnswerer;

// Message boxes of folvex-sync: reports go to stderr (without windows, every report that
// reaches a box is an error), questions to the answerer.
class ConsoleMessageBoxes : public MessageBoxService
{
public:
    ConsoleMessageBoxes(Console &console, QuestionAnswerer &answerer);

    MessageAnswer show(const QString &text, MessageIcon icon, MessageButtons buttons) override;

private:
    Console &m_console;
    QuestionAnswerer &m_answerer;
};
