#include "nativepaths.h"

#include <algorithm>

namespace {

constexpr char16_t EscapeBase = 0xDC00; // a byte b >= 0x80 that is no UTF-8 becomes EscapeBase + b
constexpr char16_t FirstEscape = 0xDC80;
constexpr char16_t LastEscape = 0xDCFF;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at bytes (at most left bytes long), and its code
// point; 0 when the bytes there are no valid sequence. Only the shortest forms are valid,
// and neither surrogates nor code points beyond U+10FFFF are, so that each valid sequence
// turns back into the same bytes and no escaped byte can be mistaken for text.
int decodeSequence(const unsigned char *bytes, qsizetype left, char32_t &codePoint)
{
    const unsigned char first = bytes[0];
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        codePoint = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        codePoint = first & 0x0F;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        codePoint = first & 0x07;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (left < length || bytes[1] < low || bytes[1] > high)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(bytes[i]))
            return 0;
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    }
    return length;
}

bool isEscapedByte(char16_t unit)
{
    return unit >= FirstEscape && unit <= LastEscape;
}

// Whether the unit at i stands for a byte: an escape's value that is not the second half
// of a character beyond U+FFFF.
bool isEscapedByteAt(const QString &text, qsizetype i)
{
    return isEscapedByte(text.at(i).unicode()) && (i == 0 || !text.at(i - 1).isHighSurrogate());
}

void appendUtf8(QByteArray &out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out.append(char(codePoint));
    } else if (codePoint < 0x800) {
        out.append(char(0xC0 | (codePoint >> 6)));
        out.append(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.append(char(0xE0 | (codePoint >> 12)));
        out.append(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.append(char(0x80 | (codePoint & 0x3F)));
    } else {
        out.append(char(0xF0 | (codePoint >> 18)));
        out.append(char(0x80 | ((codePoint >> 12) & 0x3F)));
        out.append(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.append(char(0x80 | (codePoint & 0x3F)));
    }
}

} // namespace

NativeName::NativeName(const QString &name)
{
    const qsizetype size = name.size();
    if (size < qsizetype(sizeof m_buffer)) {
        const QChar *text = name.constData();
        qsizetype i = 0;
        for (; i < size && text[i].unicode() < 0x80; ++i)
            m_buffer[i] = char(text[i].unicode());
        if (i == size) {
            m_buffer[size] = '\0';
            m_text = m_buffer;
            return;
        }
    }
    m_other = nativePath(name);
    m_text = m_other.constData();
}

QByteArray nativePath(const QString &path)
{
    const qsizetype size = path.size();
    QByteArray out;
    out.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = path.at(i).unicode();
        if (unit < 0x80) {
            out.append(char(unit));
        } else if (isEscapedByte(unit)) {
            out.append(char(unit - EscapeBase));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && path.at(i + 1).isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, path.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, QChar::ReplacementCharacter); // no file name ever gave this text
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

QString pathFromNative(const char *bytes, qsizetype length)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes);
    QString text;
    text.reserve(length);
    for (qsizetype i = 0; i < length;) {
        if (data[i] < 0x80) {
            text.append(QChar(data[i]));
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const int used = decodeSequence(data + i, length - i, codePoint);
        if (used == 0) {
            text.append(QChar(char16_t(EscapeBase + data[i])));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(codePoint)) {
            text.append(QChar(QChar::highSurrogate(codePoint)));
            text.append(QChar(QChar::lowSurrogate(codePoint)));
        } else {
            text.append(QChar(char16_t(codePoint)));
        }
        i += used;
    }
    return text;
}

QString pathFromNative(const QByteArray &bytes)
{
    return pathFromNative(bytes.constData(), bytes.size());
}

bool holdsUndecodableBytes(const QString &path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isEscapedByteAt(path, i))
            return true;
    }
    return false;
}

namespace {

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// A control character in a name would break the one-line-per-file lists (a newline) or
// the terminal that shows them (an escape): it shows as its C escape instead.
QString controlEscaped(const QString &path)
{
    QString shown;
    shown.reserve(path.size() + 8);
    for (const QChar c : path) {
        switch (c.unicode()) {
        case '\n': shown += QStringLiteral("\\n"); break;
        case '\t': shown += QStringLiteral("\\t"); break;
        case '\r': shown += QStringLiteral("\\r"); break;
        default:
            if (isControl(c))
                shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                shown += c;
        }
    }
    return shown;
}

} // namespace

QString displayedPath(const QString &path)
{
    const bool control = std::any_of(path.cbegin(), path.cend(), isControl);
    if (!holdsUndecodableBytes(path))
        return control ? controlEscaped(path) : path;
    QString shown = path;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isEscapedByteAt(path, i))
            shown[i] = QChar(QChar::ReplacementCharacter);
    }
    return control ? controlEscaped(shown) : shown;
}
