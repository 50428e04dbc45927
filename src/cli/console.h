#pragma once

#include <QString>

// The terminal side of folvex-sync: messages on stdout, errors on stderr, and one
// progress line on stderr that is rewritten in place and cleared before anything else
// is printed.
class Console
{
public:
    // showProgress: stderr is a terminal and progress is wanted.
    Console(bool quiet, bool showProgress);

    bool quiet() const { return m_quiet; }
    bool showsProgress() const { return m_showProgress; }

    // A message for stdout; left out when quiet.
    void message(const QString &text);
    // Stdout even when quiet: what the user must see to answer a question.
    void prompt(const QString &text);
    // An error for stderr, always printed.
    void error(const QString &text);
    // Replaces the progress line.
    void progress(const QString &line);
    void clearProgress();

    // Message texts carry CR LF line breaks; a terminal wants LF.
    static QString terminalText(const QString &text);

private:
    bool m_quiet;
    bool m_showProgress;
    bool m_progressShown = false;
};

// True when the file descriptor is a terminal.
bool isTerminal(int fd);
