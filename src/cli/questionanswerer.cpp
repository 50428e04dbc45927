/*
 * Answers the run's Yes/No questions in the mode chosen by modeFor: always Yes, always No, or by
 * reading a line from the terminal. In the terminal mode, ask prints the question and readReply
 * reads stdin one byte at a time under poll. Between waits it checks the shared stop requests, so
 * a stop request or a new Ctrl+C ends the wait as No.
 */
#include "questionanswerer.h"

#include "console.h"
#include "stopsignals.h"

#include <QByteArray>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

const QString promptSuffix = QStringLiteral(" [y/n] ");

} // namespace

QuestionAnswerer::QuestionAnswerer(Console &console, Mode mode, const StopRequests *stops)
    : m_console(console), m_mode(mode), m_stops(stops)
{}

QuestionAnswerer::Mode QuestionAnswerer::modeFor(bool yesOption, bool stdinIsTerminal)
{
    if (yesOption)
        return Mode::AnswerYes;
    // --yes takes precedence over a terminal; without a terminal nobody can answer, so every
    // question is No.
    return stdinIsTerminal ? Mode::AskTerminal : Mode::AnswerNo;
}

bool QuestionAnswerer::isYes(const QString &reply)
{
    const QString word = reply.trimmed().toLower();
    return word == QLatin1String("y") || word == QLatin1String("yes");
}

bool QuestionAnswerer::ask(const QString &question)
{
    switch (m_mode) {
    case Mode::AnswerYes:
        if (!m_console.quiet())
            m_console.prompt(question + promptSuffix + QStringLiteral("yes (--yes)\n"));
        return true;
    case Mode::AnswerNo: {
        const QString text =
            question + promptSuffix + QStringLiteral("no (input is not a terminal; --yes answers yes)");
        // A No ends the run; even a quiet run says which question ended it.
        if (m_console.quiet())
            m_console.error(text);
        else
            m_console.prompt(text + QLatin1Char('\n'));
        return false;
    }
    case Mode::AskTerminal: break;
    }
    // Taken before the question shows, so a Ctrl+C the moment it appears still counts.
    const bool cancelBefore = m_stops && m_stops->cancel.load();
    m_console.prompt(question + promptSuffix);
    QString reply;
    if (!readReply(reply, cancelBefore)) {
        // Finishes the prompt line with the answer taken, so the console shows why the run
        // stopped.
        m_console.prompt(QStringLiteral("no\n"));
        return false;
    }
    return isYes(reply);
}

bool QuestionAnswerer::interrupted(bool cancelBefore) const
{
    // True on a stop-now request at any time, or when the cancel flag differs from its value when
    // the question was asked.
    return m_stops && (m_stops->stopNow.load() || m_stops->cancel.load() != cancelBefore);
}

bool QuestionAnswerer::readReply(QString &reply, bool cancelBefore)
{
    // poll() returns at every signal, so a Ctrl+C while the question waits answers No.
    QByteArray line;
    for (;;) {
        if (interrupted(cancelBefore))
            return false;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // The 250 ms timeout lets the loop check the stop flags even when no signal interrupts
        // poll. A timeout or EINTR loops back to that check.
        const int ready = ::poll(&input, 1, 250);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // End of input or a read error answers No, and a reply with no newline yet is dropped.
        if (n <= 0)
            return false;
        if (c == '\n') {
            reply = QString::fromUtf8(line);
            return true;
        }
        // Bytes are gathered and decoded as UTF-8 only at the newline, so a character of several
        // bytes is not split across reads.
        line.append(c);
    }
}
