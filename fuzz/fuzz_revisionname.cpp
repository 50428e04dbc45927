// Revision naming and the file-name split on any name and number: nothing crashes, the
// number goes in exactly once before the extension, and the name's other characters stay.
#include "filenames.h"
#include "fuzzsupport.h"
#include "revisionnames.h"

// The input is a 32-bit revision number (little-endian), then the file name or path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < sizeof(qint32))
        return 0;
    quint32 raw = 0;
    for (std::size_t i = 0; i < sizeof raw; ++i)
        raw |= quint32(data[i]) << (8 * i);
    const qint32 n = qint32(raw);
    const QString path = QString::fromUtf8(inputBytes(data + sizeof raw, size - sizeof raw));

    const QString name = fileNameOf(path);
    require(!name.contains(QLatin1Char('/')), "a file name holds no separator", path);
    require(path.endsWith(name), "a file name is the end of its path", path);

    // The revision is the name with "_n" put in once: before the extension (the text from
    // the last dot on) when there is one, at the end otherwise.
    const QString revision = revisionFileName(name, n);
    const QString mark = QLatin1Char('_') + QString::number(n);
    const qsizetype lastDot = revision.lastIndexOf(QLatin1Char('.'));
    const QString extension = lastDot < 0 ? QString() : revision.mid(lastDot);
    const QString stem = revision.left(revision.size() - extension.size());
    require(stem.endsWith(mark), "the number ends the stem", name + QStringLiteral(" -> ") + revision);
    require(stem.chopped(mark.size()) + extension == name, "nothing else of the name changes",
            name + QStringLiteral(" -> ") + revision);
    require(extension.isEmpty() == !name.contains(QLatin1Char('.')),
            "the extension is kept where there is one", name + QStringLiteral(" -> ") + revision);
    return 0;
}
