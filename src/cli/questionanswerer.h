#pragma once

#include <QString>

class Console;
struct StopRequests;

// Answers the run's Yes/No questions: on the terminal when someone is there to answer,
// otherwise alone. Every question and its answer are printed.
class QuestionAnswerer
{
public:
    enum class Mode {
        AskTerminal, // read y/yes from stdin; anything else is No
        AnswerNo,    // stdin is not a terminal
        AnswerYes,   // --yes
    };

    // A Ctrl+C while a question waits answers it No; stops may be null.
    QuestionAnswerer(Console &console, Mode mode, const StopRequests *stops);

    bool ask(const QString &question);
    // Every question is answered Yes without asking (--yes).
    bool answersYesByItself() const { return m_mode == Mode::AnswerYes; }

    static Mode modeFor(bool yesOption, bool stdinIsTerminal);
    // "y" and "yes" in any letter case, spaces around ignored.
    static bool isYes(const QString &reply);

private:
    bool readReply(QString &reply, bool cancelBefore);
    bool interrupted(bool cancelBefore) const;

    Console &m_console;
    Mode m_mode;
    const StopRequests *m_stops;
};
