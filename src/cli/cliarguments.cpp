#include "cliarguments.h"

bool parseArguments(const QStringList &arguments, CliOptions &options, QString &error)
{
    options = CliOptions();
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--yes") || argument == QLatin1String("-y"))
            options.yes = true;
        else if (argument == QLatin1String("--quiet") || argument == QLatin1String("-q"))
            options.quiet = true;
        else if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            options.help = true;
        else if (argument == QLatin1String("--version"))
            options.version = true;
        else if (argument == QLatin1String("--dry-run") || argument == QLatin1String("-n"))
            options.dryRun = true;
        else if (argument == QLatin1String("--changed-only") || argument == QLatin1String("--all")) {
            const CopyChoice choice =
                argument == QLatin1String("--all") ? CopyChoice::All : CopyChoice::ChangedOnly;
            if (options.copy != CopyChoice::AsSet && options.copy != choice) {
                error = QStringLiteral("folvex-sync: --changed-only and --all exclude each other");
                return false;
            }
            options.copy = choice;
        } else {
            error = argument.startsWith(QLatin1Char('-'))
                        ? QStringLiteral("folvex-sync: unknown option: ") + argument
                        : QStringLiteral("folvex-sync: unexpected argument: ") + argument;
            return false;
        }
    }
    return true;
}

QString usageText()
{
    return QStringLiteral(
        "Usage: folvex-sync [--yes] [--quiet] [--dry-run] [--changed-only | --all]\n"
        "Runs one synchronization over the sets saved by Folvex, without windows.\n"
        "\n"
        "  -y, --yes           answer Yes to every question of the run instead of asking\n"
        "  -q, --quiet         print errors only\n"
        "  -n, --dry-run       print what the run would copy, leave alone and ask;\n"
        "                      write nothing\n"
        "      --changed-only  copy only new and changed files, whatever the settings say\n"
        "      --all           copy every file, whatever the settings say\n"
        "  -h, --help          show this help\n"
        "      --version       show the version\n"
        "\n"
        "Questions are asked on the terminal; when input is not a terminal they are\n"
        "answered No unless --yes is given. Ctrl+C stops after the current set; a second\n"
        "Ctrl+C stops at once.\n"
        "\n"
        "Exit status: 0 done, 1 cancelled, 2 no sets, 3 a question answered No,\n"
        "4 errors or files not copied, 5 another synchronization in progress, 64 bad usage.\n");
}

QString versionText()
{
    return QStringLiteral("folvex-sync %1.%2.%3")
        .arg(FOLVEX_VERSION_MAJOR)
        .arg(FOLVEX_VERSION_MINOR, 2, 10, QLatin1Char('0'))
        .arg(FOLVEX_VERSION_PATCH, 4, 10, QLatin1Char('0'));
}
