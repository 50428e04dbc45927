#include "cliarguments.h"
#include "consolerestore.h"
#include "consolerun.h"
#include "exitstatus.h"
#include "paths.h"

#include <QCoreApplication>

#include <cstdio>
#include <malloc.h>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

} // namespace

int main(int argc, char *argv[])
{
    // A run lists folders of many thousands of files into arrays that grow as they go. Kept
    // in the heap, the memory of an outgrown array serves the next one; handed back to the
    // system, it would have to be faulted in page by page again.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // One heap for every thread: memory kept for one thread's listing could never serve
    // another thread, and a run would hold both.
    mallopt(M_ARENA_MAX, 1);
    settleHomeFolder();
    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Harbelin"));
    app.setApplicationName(QStringLiteral("Folvex"));

    CliOptions options;
    QString error;
    if (!parseArguments(app.arguments().mid(1), options, error)) {
        print(stderr, error + QLatin1Char('\n') + usageText());
        return ExitStatus::Usage;
    }
    if (options.help) {
        print(stdout, usageText());
        return ExitStatus::Success;
    }
    if (options.version) {
        print(stdout, versionText() + QLatin1Char('\n'));
        return ExitStatus::Success;
    }
    if (options.restore)
        return restoreFromConsole(options);
    return runFromConsole(options);
}
