/*
 * Turns folvex-sync's arguments into CliOptions in two passes. First a loop reads each argument,
 * taking the next one as the value of --set, --as-of and --to, and keeping anything without a
 * leading dash as a restore pattern. Then checks that need every argument reject combinations, so
 * the order of options never matters. Each failure fills error with one line that starts with the
 * program's name, and returns false at once. usageText and versionText give the fixed help and
 * version texts.
 */
#include "cliarguments.h"

bool parseArguments(const QStringList &arguments, CliOptions &options, QString &error)
{
    // Starts from defaults, so no value from an earlier call on the same options survives.
    options = CliOptions();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--set") || argument == QLatin1String("--as-of") ||
            argument == QLatin1String("--to")) {
            // A value option as the last argument has nothing to take. The value itself may begin
            // with a dash, so "--to -x" takes "-x" as the folder.
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("folvex-sync: ") + argument + QStringLiteral(" needs a value");
                return false;
            }
            // Moves i past the value, so the loop's own increment lands on the argument after it.
            // For "--set 2 --restore" the next argument read is "--restore".
            const QString value = arguments.at(++i);
            // Only --set parses a number, so for --as-of and --to this stays true and the check
            // below cannot fail for them.
            bool number = true;
            if (argument == QLatin1String("--set"))
                options.restoreSet = value.toInt(&number);
            else if (argument == QLatin1String("--as-of"))
                options.restoreAsOf = value;
            else
                options.restoreTo = value;
            // A --set value that is not a whole number, or is below 1, fails; "--set 0" and "--set
            // two" both fail. So restoreSet is nonzero exactly when --set was given.
            if (!number || (argument == QLatin1String("--set") && options.restoreSet < 1)) {
                error = QStringLiteral("folvex-sync: --set takes a set's number, from 1");
                return false;
            }
        } else if (argument == QLatin1String("--restore"))
            options.restore = true;
        else if (argument == QLatin1String("--replace"))
            options.replaceExisting = true;
        else if (argument == QLatin1String("--yes") || argument == QLatin1String("-y"))
            options.yes = true;
        else if (argument == QLatin1String("--quiet") || argument == QLatin1String("-q"))
            options.quiet = true;
        else if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            options.help = true;
        else if (argument == QLatin1String("--version"))
            options.version = true;
        else if (argument == QLatin1String("--dry-run") || argument == QLatin1String("-n"))
            options.dryRun = true;
        else if (argument == QLatin1String("--status"))
            options.status = true;
        else if (argument == QLatin1String("--notify"))
            options.notify = true;
        else if (argument == QLatin1String("--low-priority"))
            options.lowPriority = true;
        else if (argument == QLatin1String("--changed-only") || argument == QLatin1String("--all")) {
            // Repeating the same choice is accepted. "--all --changed-only" fails in either order,
            // because once copy leaves AsSet only the same choice may follow.
            const CopyChoice choice =
                argument == QLatin1String("--all") ? CopyChoice::All : CopyChoice::ChangedOnly;
            if (options.copy != CopyChoice::AsSet && options.copy != choice) {
                error = QStringLiteral("folvex-sync: --changed-only and --all exclude each other");
                return false;
            }
            options.copy = choice;
        } else if (!argument.startsWith(QLatin1Char('-'))) {
            // Any argument without a leading dash, an empty one included, is kept as a pattern
            // here; whether patterns are allowed is checked after the loop.
            options.restorePatterns.append(argument);
        } else {
            error = argument.startsWith(QLatin1Char('-'))
                        ? QStringLiteral("folvex-sync: unknown option: ") + argument
                        : QStringLiteral("folvex-sync: unexpected argument: ") + argument;
            return false;
        }
    }
    // These checks run after every argument is read. --set, --as-of, --to and --replace only shape
    // a restore, so any of them without --restore fails; a nonzero restoreSet stands for --set, as
    // shown above.
    if (!options.restore && (options.restoreSet != 0 || !options.restoreAsOf.isEmpty() ||
                             !options.restoreTo.isEmpty() || options.replaceExisting)) {
        error = QStringLiteral("folvex-sync: --set, --as-of, --to and --replace go with --restore");
        return false;
    }
    // Without --restore a bare word is reported as an unexpected argument, and only the first is
    // named when there are several.
    if (!options.restore && !options.restorePatterns.isEmpty()) {
        error = QStringLiteral("folvex-sync: unexpected argument: ") + options.restorePatterns.first();
        return false;
    }
    // A restore needs a set number and rejects --status and --changed-only or --all. This check
    // comes before the --status one, so "--restore --status" gets the restore message.
    if (options.restore && (options.status || options.copy != CopyChoice::AsSet || options.restoreSet == 0)) {
        error = QStringLiteral("folvex-sync: --restore needs --set N and takes no option of a run");
        return false;
    }
    // A status report makes no run, so the options that only shape a run are rejected; for example
    // "--status -n" fails here.
    if (options.status && (options.yes || options.dryRun || options.notify || options.lowPriority ||
                           options.copy != CopyChoice::AsSet)) {
        error = QStringLiteral("folvex-sync: --status makes no run and takes no option of one");
        return false;
    }
    return true;
}

QString usageText()
{
    return QStringLiteral(
        "Usage: folvex-sync [--yes] [--quiet] [--dry-run] [--changed-only | --all] [--notify]\n"
        "                   [--low-priority]\n"
        "       folvex-sync --status [--quiet]\n"
        "       folvex-sync --restore --set N [--as-of \"YYYY-MM-DD HH:MM\"] [--to FOLDER]\n"
        "                   [--replace] [--dry-run] [--quiet] [PATTERN...]\n"
        "Runs one synchronization over the sets saved by Folvex, without windows.\n"
        "\n"
        "  -y, --yes           answer Yes to every question of the run instead of asking\n"
        "  -q, --quiet         print errors only\n"
        "  -n, --dry-run       print what the run would copy, leave alone and ask;\n"
        "                      write nothing (the exit status is the run's)\n"
        "      --changed-only  copy only new and changed files, whatever the settings say\n"
        "      --all           copy every file, whatever the settings say\n"
        "      --notify        show a desktop notification when the run fails, or does\n"
        "                      not start because another synchronization is in progress\n"
        "      --low-priority  copy at the idle I/O class and the lowest CPU priority,\n"
        "                      whatever the settings say\n"
        "      --status        run nothing; print, set by set, when it was last copied\n"
        "                      completely and when it last failed, and the last run\n"
        "                      and what started it\n"
        "      --restore       copy the files of set N (as numbered in Sources and\n"
        "                      Destinations) back from its destination: to the places\n"
        "                      they came from, or with --to FOLDER into that folder under\n"
        "                      their paths in the set; PATTERNs (\"*.doc\", \"letters/*\")\n"
        "                      pick files by their paths. With --as-of, each file as it\n"
        "                      was at that moment (its newest copy not modified later).\n"
        "                      A file replaced in its original place is kept first: as a\n"
        "                      new revision where the set keeps revisions, else renamed\n"
        "                      to \"name (before restore YYYY-MM-DD HHMM).ext\". A file\n"
        "                      in the --to folder is never replaced without --replace.\n"
        "                      With --dry-run, prints what would be restored and kept.\n"
        "  -h, --help          show this help\n"
        "      --version       show the version\n"
        "\n"
        "Questions are asked on the terminal; when input is not a terminal they are\n"
        "answered No unless --yes is given. Ctrl+C stops after the current set; a second\n"
        "Ctrl+C stops at once. Ctrl+C or the end of input while a question waits answers\n"
        "it No.\n"
        "\n"
        "Exit status:\n"
        "  0   completed successfully; also after --help and --version\n"
        "  1   cancelled by Ctrl+C, or stopped by a TERM or HUP signal\n"
        "  2   no synchronization sets\n"
        "  3   No to a warning: a source not found, a destination disk not located,\n"
        "      or not enough space on a destination disk\n"
        "  4   errors: files not copied or not restored, a set skipped (its source not found, the question\n"
        "      about it answered Yes), an unexpected error, a destination that names\n"
        "      no disk, No to the question after a failed check of a destination disk,\n"
        "      or a run lock that cannot be taken (no private runtime folder)\n"
        "  5   another synchronization is in progress\n"
        "  6   --status: a set has not been copied completely for the days set in\n"
        "      Advanced Settings (\"Warn when a set has not been copied completely\")\n"
        "  64  bad usage\n");
}

QString versionText()
{
    // With major 1, minor 5 and patch 12 this reads "folvex-sync 1.05.0012". A number wider than
    // its field is printed whole, not cut.
    return QStringLiteral("folvex-sync %1.%2.%3")
        .arg(FOLVEX_VERSION_MAJOR)
        .arg(FOLVEX_VERSION_MINOR, 2, 10, QLatin1Char('0'))
        .arg(FOLVEX_VERSION_PATCH, 4, 10, QLatin1Char('0'));
}
