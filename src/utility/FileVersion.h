#pragma once

#include <QString>
#include <cstdint>
#include <tuple>

namespace kvz {

struct FileVersion
{
    using Numbers = std::tuple<std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t>;

    FileVersion(const Numbers& numbers, const QString& product) : productVersion(product), fileVersion(numbers) {}

    // Empty when the record carries no product version text.
    QString productVersion;
    // Most significant first: 6.1.0.123 is (6, 1, 0, 123).
    Numbers fileVersion;
};

} // namespace kvz
