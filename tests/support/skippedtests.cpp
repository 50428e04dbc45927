#include "skippedtests.h"

#include <QByteArrayList>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int SkippedExitCode = 77;

// Options that choose where and how the results are written: given any, the caller's
// choice stands alone and nothing is counted.
bool choosesItsOwnOutput(int argc, char **argv)
{
    static const QByteArrayList options{"-o",   "-txt",      "-xml", "-lightxml",  "-junitxml", "-xunitxml",
                                        "-csv", "-teamcity", "-tap", "-functions", "-datatags", "-help"};
    for (int i = 1; i < argc; ++i) {
        if (options.contains(QByteArray(argv[i])))
            return true;
    }
    return false;
}

// Whether the TAP results name at least one test function that ran, and every such one was
// skipped. initTestCase and cleanupTestCase pass whenever nothing stops them: they are no
// test of their own, unless initTestCase skipped, which skips everything.
bool everyTestSkipped(const QByteArray &tap)
{
    static const QRegularExpression result(QStringLiteral("^(not )?ok \\d+ - (.*?)(\\s+# (SKIP|TODO).*)?$"));
    int skipped = 0;
    int done = 0;
    for (const QByteArray &line : tap.split('\n')) {
        const QRegularExpressionMatch match = result.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        const bool skip = match.captured(4) == QLatin1String("SKIP");
        const QString name = match.captured(2);
        if (skip)
            ++skipped;
        else if (!match.captured(1).isEmpty() ||
                 (name != QLatin1String("initTestCase()") && name != QLatin1String("cleanupTestCase()")))
            ++done;
    }
    return skipped > 0 && done == 0;
}

} // namespace

int execReportingSkips(QObject *test, int argc, char **argv)
{
    const QTemporaryDir folder;
    if (choosesItsOwnOutput(argc, argv) || !folder.isValid())
        return QTest::qExec(test, argc, argv);
    // The usual text on the standard output, and the same results in TAP for counting.
    const QByteArray tapFile = QFile::encodeName(folder.path() + QStringLiteral("/results.tap"));
    QList<QByteArray> extra{"-o", "-,txt", "-o", tapFile + ",tap"};
    QList<char *> arguments(argv, argv + argc);
    for (QByteArray &argument : extra)
        arguments.append(argument.data());
    const int result = QTest::qExec(test, int(arguments.size()), arguments.data());
    QFile tap(QString::fromLocal8Bit(tapFile));
    if (result != 0 || !tap.open(QIODevice::ReadOnly))
        return result;
    if (!everyTestSkipped(tap.readAll()))
        return result;
    std::printf("Every test function was skipped: reported to CTest as skipped (exit status %d).\n",
                SkippedExitCode);
    return SkippedExitCode;
}
