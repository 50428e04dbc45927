#include "cliarguments.h"
#include "consolerun.h"
#include "exitstatus.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

} // namespace

int main(int argc, char *argv[])
{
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
    return runFromConsole(options);
}
