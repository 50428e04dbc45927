/*
 * Reads and writes QSettings-style INI text line by line. load splits the text into Line records,
 * each tagged with its section and key and keeping its raw text. setString and remove edit those
 * records, and save writes them back through saveFileSafely. Values go through encodeIniString and
 * decodeIniString, which use the quoting and escapes below. Decoding refuses typed "@" values and
 * unquoted comma lists.
 */
#include "inifile.h"

#include "safesave.h"

namespace {

QString headerText(const QString &section)
{
    return QLatin1Char('[') + section + QLatin1Char(']');
}

bool needsQuotes(const QString &value)
{
    if (value.isEmpty())
        return false;
    // Leading or trailing space would be trimmed on reading, and a leading '@' would read as a
    // typed value, so these are quoted. Separators, quotes, backslashes and control characters are
    // quoted too.
    if (value.front().isSpace() || value.back().isSpace() || value.startsWith(QLatin1Char('@')))
        return true;
    for (const QChar c : value) {
        if (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('"') ||
            c == QLatin1Char('\\') || c == QLatin1Char('=') || c.unicode() < 0x20)
            return true;
    }
    return false;
}

const QString hexDigits = QStringLiteral("0123456789abcdefABCDEF");

bool isHexDigit(QChar c)
{
    return hexDigits.contains(c);
}

QString hexEscape(QChar c)
{
    // Lowercase hex without padding: 0x01 becomes "\x1".
    return QStringLiteral("\\x") + QString::number(c.unicode(), 16);
}

// Reads one escape sequence after a backslash at text[i]; advances i past it.
QString unescapeAt(const QString &text, qsizetype &i)
{
    // A backslash at the very end yields nothing, and i moves past it.
    if (i + 1 >= text.size()) {
        ++i;
        return {};
    }
    const QChar c = text.at(i + 1);
    i += 2;
    switch (c.unicode()) {
    case 'a': return QString(QChar(0x07));
    case 'b': return QString(QChar(0x08));
    case 'f': return QString(QChar(0x0c));
    case 'n': return QStringLiteral("\n");
    case 'r': return QStringLiteral("\r");
    case 't': return QStringLiteral("\t");
    case 'v': return QString(QChar(0x0b));
    case 'x': {
        qsizetype end = i;
        // Reads at most four hex digits: "\x41g" gives 'A', then 'g' as ordinary text. "\x" with
        // no digits fails toUInt and yields nothing.
        while (end < text.size() && end - i < 4 && isHexDigit(text.at(end)))
            ++end;
        bool ok = false;
        const uint code = text.mid(i, end - i).toUInt(&ok, 16);
        i = end;
        return ok ? QString(QChar(char16_t(code))) : QString();
    }
    default: return QString(c);
    }
}

} // namespace

bool decodeIniString(const QString &raw, QString &value)
{
    const QString text = raw.trimmed();
    value.clear();
    // "@@" escapes a literal '@': reading starts at index 1, so "@@x" decodes to "@x". A single
    // leading '@' marks a typed value, which is refused.
    if (text.startsWith(QLatin1Char('@')) && !text.startsWith(QStringLiteral("@@")))
        return false;
    bool inQuotes = false;
    for (qsizetype i = text.startsWith(QStringLiteral("@@")) ? 1 : 0; i < text.size();) {
        const QChar c = text.at(i);
        // Quotes are removed and only toggle state; a comma inside quotes is kept as text.
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            ++i;
        } else if (c == QLatin1Char('\\')) {
            value += unescapeAt(text, i);
        } else if (c == QLatin1Char(',') && !inQuotes) {
            return false; // QSettings reads an unquoted comma as a list
        } else {
            value += c;
            ++i;
        }
    }
    return true;
}

QString encodeIniString(const QString &value)
{
    if (!needsQuotes(value))
        return value;
    QString out = QStringLiteral("\"");
    bool afterHexEscape = false;
    for (const QChar c : value) {
        // A hex digit right after "\x.." would be read as part of that escape, so it is
        // escaped too, as QSettings does.
        if (afterHexEscape && isHexDigit(c)) {
            out += hexEscape(c);
            continue;
        }
        afterHexEscape = false;
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20) {
                out += hexEscape(c);
                afterHexEscape = true;
            } else {
                out += c;
            }
        }
    }
    return out + QLatin1Char('"');
}

RunError IniFile::load(const QString &path)
{
    // The lines are cleared first, so a failed read leaves the object empty, as the header
    // describes.
    m_lines.clear();
    QByteArray data;
    if (const RunError error = readWholeFile(path, data); error.isError())
        return error;
    // Lines before any header count as part of General.
    QString section = QStringLiteral("General");
    const QString text = QString::fromUtf8(data);
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        Line entry{section, QString(), line};
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // A header line is tagged with the section it opens.
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            entry.section = section;
        } else if (!trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#'))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // eq > 0 means a line starting with '=' gets no key.
            if (eq > 0)
                entry.key = line.left(eq).trimmed();
        }
        m_lines.append(entry);
    }
    // Trailing blank lines are dropped, including the empty last piece that split leaves after a
    // final newline, so repeated load and save cycles do not pile up blank lines.
    while (!m_lines.isEmpty() && m_lines.last().raw.trimmed().isEmpty())
        m_lines.removeLast();
    return {};
}

RunError IniFile::save(const QString &path) const
{
    return saveFileSafely(path, toText());
}

QByteArray IniFile::toText() const
{
    QString text;
    for (const Line &line : m_lines)
        text += line.raw + QLatin1Char('\n');
    return text.toUtf8();
}

qsizetype IniFile::find(const QString &section, const QString &key) const
{
    // Searches from the end, so when a key appears twice, the last one is read, changed and
    // removed.
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        if (m_lines[i].section == section && m_lines[i].key == key)
            return i;
    }
    return -1;
}

bool IniFile::stringValue(const QString &section, const QString &key, QString &value) const
{
    const qsizetype i = find(section, key);
    if (i < 0)
        return false;
    const QString &raw = m_lines[i].raw;
    // The key was found, so the line holds '='; the value is everything after the first '='.
    return decodeIniString(raw.mid(raw.indexOf(QLatin1Char('=')) + 1), value);
}

void IniFile::setString(const QString &section, const QString &key, const QString &value)
{
    const QString raw = key + QLatin1Char('=') + encodeIniString(value);
    const qsizetype i = find(section, key);
    if (i >= 0) {
        m_lines[i].raw = raw;
        return;
    }
    qsizetype insertAt = -1;
    // A new key goes after the last non-blank line of its section, ahead of any blank lines that
    // close it. With lines [General], a=1 and a blank, it lands at index 2.
    for (qsizetype j = 0; j < m_lines.size(); ++j) {
        if (m_lines[j].section == section) {
            if (!m_lines[j].raw.trimmed().isEmpty())
                insertAt = j + 1;
        }
    }
    if (insertAt < 0) {
        // A new section gets a blank separator line, tagged with the previous last line's section,
        // then its header; the key follows at the end.
        if (!m_lines.isEmpty())
            m_lines.append({m_lines.last().section, QString(), QString()});
        m_lines.append({section, QString(), headerText(section)});
        insertAt = m_lines.size();
    }
    m_lines.insert(insertAt, {section, key, raw});
}

bool IniFile::remove(const QString &section, const QString &key)
{
    const qsizetype i = find(section, key);
    if (i < 0)
        return false;
    // Only the last occurrence is removed; an earlier duplicate of the key would be found next
    // time.
    m_lines.removeAt(i);
    return true;
}
