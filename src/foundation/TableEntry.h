#pragma once

#include <string>
#include <utility>

// One entry of the string table: a narrow (Windows-1252) key and its text.
struct TableEntry {
    TableEntry(std::string k, std::wstring t)
        : key(std::move(k))
        , text(std::move(t))
    {
    }
    TableEntry(const TableEntry& other) = default;
    ~TableEntry() = default;

    std::string key;
    std::wstring text;
};
