#pragma once

#include "folderlisting.h"

#include <QList>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A folder's files as a listing keeps them while it reads: the names in one string, each
// file a few numbers, the text made only for the files handed out.

// The size of a file not asked for it yet.
constexpr qint64 Unsized = -1;

// A file kept while listing: its raw name lies in the listing's string of names.
struct RawEntry {
    std::uint32_t offset;
    std::uint16_t length; // a name has at most NAME_MAX bytes
    bool ascii;
    bool link;
    std::int32_t sized; // where the size and time are in the listing's sizes, or -1: not asked
};

// The size and modification time of a listed file, where the listing asked for them: a
// listing that leaves plain files unsized keeps no room for it.
struct RawSize {
    qint64 size;
    FileTime modified;
};

// The names of a listing, one after the other, and the files they belong to.
struct RawListing {
    std::string names;
    std::vector<RawEntry> entries;
    std::vector<RawSize> sizes;
    bool allAscii = true;

    std::string_view name(const RawEntry &entry) const
    {
        return std::string_view(names).substr(entry.offset, entry.length);
    }
    ListedFile describe(const RawEntry &entry, QString text = QString()) const;
};

// The name as text, and whether the text leads back to the same bytes on disk (plain
// ASCII always does).
QString nameFromRaw(const char *rawName, std::size_t length, bool ascii);

// The files by name, letter case ignored (equal names by their exact text).
QList<ListedFile> sortedByName(const RawListing &listing);
// The files as the folder handed them out, for a caller that looks them up by name.
QList<ListedFile> inOrderFound(const RawListing &listing);
