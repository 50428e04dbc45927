/*
 * Writes folvex-sync's terminal output as UTF-8 and keeps at most one progress line on stderr.
 * That line is wiped before any message, prompt or error, so none of them lands in the middle of
 * it.
 */
#include "console.h"

#include <cstdio>
#include <unistd.h>

namespace {

void put(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Flushed after each write, so a prompt shows before input is read and the order of text
    // across stdout and stderr holds.
    std::fflush(stream);
}

} // namespace

Console::Console(bool quiet, bool showProgress) : m_quiet(quiet), m_showProgress(showProgress)
{}

void Console::message(const QString &text)
{
    if (m_quiet)
        return;
    clearProgress();
    put(stdout, terminalText(text) + QLatin1Char('\n'));
}

void Console::prompt(const QString &text)
{
    clearProgress();
    put(stdout, terminalText(text));
}

void Console::error(const QString &text)
{
    clearProgress();
    put(stderr, terminalText(text) + QLatin1Char('\n'));
}

void Console::progress(const QString &line)
{
    if (!m_showProgress)
        return;
    // Carriage return, the new text, then erase what a longer previous line left behind.
    put(stderr, QStringLiteral("\r") + line + QStringLiteral("\x1b[K"));
    m_progressShown = true;
}

void Console::clearProgress()
{
    if (!m_progressShown)
        return;
    put(stderr, QStringLiteral("\r\x1b[K"));
    m_progressShown = false;
}

QString Console::terminalText(const QString &text)
{
    QString result = text;
    // Only CR LF pairs become LF; a lone CR is left as it is.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

bool isTerminal(int fd)
{
    return ::isatty(fd) == 1;
}
