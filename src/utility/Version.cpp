/*
 * Looks up the path of the program or of the utility library and has readRecord fetch the version
 * from that file, and builds UUIDs from the system's random source.
 */
#include "utility/Version.h"

#include "utility/Library.h"
#include "utility/VersionRecord.h"

#include <QCoreApplication>
#include <random>

namespace kvz {

namespace version {

boost::optional<FileVersion> application()
{
    if (!QCoreApplication::instance())
        return boost::none;
    return readRecord(QCoreApplication::applicationFilePath());
}

boost::optional<FileVersion> dll()
{
    const auto path = library::currentDllPath();
    if (!path)
        return boost::none;
    return readRecord(*path);
}

} // namespace version

boost::uuids::uuid randomUuid()
{
    std::random_device source;
    boost::uuids::uuid uuid{};
    for (std::size_t i = 0; i < uuid.size(); i += 4)
    {
        const std::uint32_t draw = source();
        for (std::size_t j = 0; j < 4; ++j)
            uuid.data[i + j] = static_cast<std::uint8_t>(draw >> (8 * j));
    }
    // Overwrites the version nibble with 4 and the top two bits of byte 8 with binary 10: FF
    // becomes 4F here and BF below.
    uuid.data[6] = static_cast<std::uint8_t>((uuid.data[6] & 0x0F) | 0x40);
    uuid.data[8] = static_cast<std::uint8_t>((uuid.data[8] & 0x3F) | 0x80);
    return uuid;
}

} // namespace kvz
