#include "rawlisting.h"

#include "nativepaths.h"

#include <QByteArray>

#include <algorithm>
#include <numeric>

namespace {

ListedFile describe(const char *rawName, std::size_t length, bool ascii, const RawSize *sized, bool link,
                    QString name = QString())
{
    ListedFile file;
    file.name = name.isNull() ? nameFromRaw(rawName, length, ascii) : std::move(name);
    file.hidden = rawName[0] == '.';
    file.size = sized ? sized->size : Unsized;
    file.modified = sized ? sized->modified : FileTime();
    file.link = link;
    return file;
}

// The plain ASCII names of one listing share one block of text instead of taking one each:
// a folder can hold a hundred thousand files, and a name of its own costs more than its
// text. Each name is still a QString like any other (it ends with a null character, and
// changing it copies it first); the block goes with the last name that uses it.
class NameBlock
{
public:
    explicit NameBlock(qsizetype characters)
    {
        if (characters <= 0)
            return;
        const auto [header, text] = QTypedArrayData<char16_t>::allocate(characters);
        if (!header)
            return;
        m_block = QString::DataPointer(header, text, 0);
        m_next = text;
        m_end = text + characters;
    }

    QString fromAscii(std::string_view raw)
    {
        const qsizetype length = qsizetype(raw.size());
        if (m_end - m_next < length + 1)
            return QString::fromLatin1(raw.data(), length);
        char16_t *text = m_next;
        for (qsizetype i = 0; i < length; ++i)
            text[i] = char16_t(static_cast<unsigned char>(raw[std::size_t(i)]));
        text[length] = u'\0';
        m_next += length + 1;
        m_block.d_ptr()->ref();
        return QString(QString::DataPointer(m_block.d_ptr(), text, length));
    }

private:
    QString::DataPointer m_block;
    char16_t *m_next = nullptr;
    char16_t *m_end = nullptr;
};

std::string asciiLowerCase(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

} // namespace

QString nameFromRaw(const char *rawName, std::size_t length, bool ascii)
{
    return ascii ? QString::fromLatin1(rawName, qsizetype(length))
                 : pathFromNative(QByteArray::fromRawData(rawName, qsizetype(length)));
}

ListedFile RawListing::describe(const RawEntry &entry, QString text) const
{

    return ::describe(names.data() + entry.offset, entry.length, entry.ascii,
                      entry.sized < 0 ? nullptr : &sizes[std::size_t(entry.sized)], entry.link,
                      std::move(text));
}

// By name, letter case ignored, equal names by their exact text. For plain ASCII names,
// lower case is their case folding and the bytes compare as the text does, so the raw
// bytes are sorted without making any text first; otherwise every name is folded as text.
// The entries are put in order through their positions, which move faster than they do.
QList<ListedFile> sortedByName(const RawListing &listing)
{
    const std::vector<RawEntry> &entries = listing.entries;
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    QList<ListedFile> files;
    files.reserve(qsizetype(entries.size()));
    if (listing.allAscii) {
        const std::string lower = asciiLowerCase(listing.names);
        std::sort(order.begin(), order.end(), [&](std::uint32_t i, std::uint32_t j) {
            const RawEntry &a = entries[i];
            const RawEntry &b = entries[j];
            const std::string_view keyA = std::string_view(lower).substr(a.offset, a.length);
            const std::string_view keyB = std::string_view(lower).substr(b.offset, b.length);
            if (const int byKey = keyA.compare(keyB); byKey != 0)
                return byKey < 0;
            return listing.name(a) < listing.name(b);
        });
        NameBlock names(qsizetype(listing.names.size() + entries.size()));
        for (const std::uint32_t i : order) {
            const RawEntry &entry = entries[i];
            const std::string_view name = listing.name(entry);
            files.append(listing.describe(entry, names.fromAscii(name)));
        }
        return files;
    }
    std::vector<ListedFile> described;
    std::vector<QString> keys;
    described.reserve(entries.size());
    keys.reserve(entries.size());
    for (const RawEntry &entry : entries) {
        described.push_back(listing.describe(entry));
        keys.push_back(described.back().name.toCaseFolded());
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t i, std::uint32_t j) {
        if (keys[i] != keys[j])
            return keys[i] < keys[j];
        return described[i].name < described[j].name;
    });
    for (const std::uint32_t i : order)
        files.append(std::move(described[i]));
    return files;
}

QList<ListedFile> inOrderFound(const RawListing &listing)
{
    QList<ListedFile> files;
    files.reserve(qsizetype(listing.entries.size()));
    for (const RawEntry &entry : listing.entries)
        files.append(listing.describe(entry));
    return files;
}
