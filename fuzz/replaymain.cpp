// Feeds saved inputs to a fuzz target without libFuzzer, so that the corpus and every
// input that once broke a parser run as ordinary tests in any build.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size);

namespace {

int replayFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray input = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), std::size_t(input.size()));
    return 0;
}

} // namespace

// Arguments: files, or folders whose files are all replayed. At least one input must be
// replayed, so that a wrong path cannot pass unnoticed.
int main(int argc, char *argv[])
{
    int failures = 0;
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const QFileInfo argument(QFile::decodeName(argv[i]));
        // A target without saved failures has no regressions folder in a fresh clone.
        if (!argument.exists()) {
            std::printf("no inputs in %s\n", argv[i]);
            continue;
        }
        QStringList files;
        if (argument.isDir()) {
            for (const QString &name :
                 QDir(argument.filePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name))
                files.append(argument.filePath() + QLatin1Char('/') + name);
        } else {
            files.append(argument.filePath());
        }
        for (const QString &file : files) {
            failures += replayFile(file);
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return failures == 0 && replayed > 0 ? 0 : 1;
}
