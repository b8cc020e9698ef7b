#pragma once

#include <cstddef>
#include <string>

// Texts of the documents the expansion tests build.
inline std::string repeated(const std::string& text, std::size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

inline std::string entity(const std::string& name, const std::string& value)
{
    return "<!ENTITY " + name + " \"" + value + "\">";
}

// before, the number, after: for each number from 0 to count.
inline std::string numbered(const std::string& before, const std::string& after, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += before + std::to_string(i) + after;
    return out;
}
