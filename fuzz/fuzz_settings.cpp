// The settings file's parser and the stored-text conversions on any text: nothing crashes,
// a value written is read back exactly, and a converted number converts to itself again.
#include "fuzzsupport.h"
#include "inifile.h"
#include "paths.h"
#include "settingsstore.h"

namespace {

const QString section = QStringLiteral("General");
const QString key = QStringLiteral("fuzzval");

void conversionsHold(const QString &text)
{
    const bool asTrue = settingToBool(text, true);
    const bool asFalse = settingToBool(text, false);
    // Only a text that does not convert gives back the fallback, whichever it is.
    if (asTrue != asFalse) {
        require(asTrue && !asFalse, "an unconvertible boolean text gives the fallback", text);
    }
    const qint32 number = settingToInt(text, 7);
    require(settingToInt(QString::number(number), 9) == number, "a converted number converts to itself",
            text);
}

void valueRoundTrips(const QString &value)
{
    QString decoded;
    const QString encoded = encodeIniString(value);
    require(decodeIniString(encoded, decoded), "an encoded value reads as a plain string", encoded);
    require(decoded == value, "an encoded value reads back exactly", encoded);
}

void fileKeepsAWrittenValue(const QByteArray &fileBytes, const QString &value)
{
    const QString path = settingsFilePath();
    writeInputFile(path, fileBytes);
    IniFile file;
    file.load(path);
    QString old;
    file.stringValue(section, key, old);
    file.setString(section, key, value);

    writeInputFile(path, file.toText());
    IniFile again;
    again.load(path);
    QString read;
    require(again.stringValue(section, key, read), "a written value is found again", value);
    require(read == value, "a written value reads back exactly", value + QStringLiteral(" <> ") + read);
}

} // namespace

// The input is a settings file; its first line, without its line break, is also used as
// a value and as a stored text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static const bool configured = (usePrivateConfiguration(), true);
    Q_UNUSED(configured);

    const QByteArray bytes = inputBytes(data, size);
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QString firstLine = QString::fromUtf8(lineEnd < 0 ? bytes : bytes.left(lineEnd));

    conversionsHold(firstLine);
    QString decoded;
    decodeIniString(firstLine, decoded);
    valueRoundTrips(firstLine);
    fileKeepsAWrittenValue(bytes, firstLine);
    return 0;
}
