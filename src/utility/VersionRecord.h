#pragma once

#include "utility/FileVersion.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <boost/optional.hpp>
#include <cstddef>
#include <cstdint>
#include <map>

// Linux files carry no version resources. In their place a program or
// library embeds one version record, filled in by its build, in the ELF
// section "kvz_version"; the version readers find it there without running
// any code of the file.
//
// Record layout, little-endian:
//   0  uint32  signature 0xFEEF04BD
//   4  uint16  file version, most significant part first (4 numbers)
//   12 uint16  length of the product version text in bytes (at most 64)
//   14 64 bytes product version text, UTF-8, zero padded
//
// The string entries of the version (product name, publisher, build date,
// ...) stand in a second section, "kvz_version_strings": names and values
// in turn, each UTF-8 and zero-terminated. Lone zero bytes between pairs are
// passed over, so several pieces of the section may be linked together.
namespace kvz::version {

inline constexpr std::uint32_t recordSignature = 0xFEEF04BD;
inline constexpr std::size_t maxProductVersionBytes = 64;
inline constexpr std::size_t recordSize = 14 + maxProductVersionBytes;
inline constexpr char recordSection[] = "kvz_version";
inline constexpr char stringsSection[] = "kvz_version_strings";

using Record = std::array<unsigned char, recordSize>;

template <std::size_t N>
consteval Record makeRecord(std::uint16_t major, std::uint16_t minor, std::uint16_t patch, std::uint16_t build,
                            const char (&productVersion)[N])
{
    static_assert(N - 1 <= maxProductVersionBytes, "product version text too long");
    Record record{};
    const auto put16 = [&record](std::size_t offset, std::uint16_t value) {
        record[offset] = static_cast<unsigned char>(value & 0xFF);
        record[offset + 1] = static_cast<unsigned char>(value >> 8);
    };
    for (std::size_t i = 0; i < 4; ++i)
        record[i] = static_cast<unsigned char>((recordSignature >> (8 * i)) & 0xFF);
    put16(4, major);
    put16(6, minor);
    put16(8, patch);
    put16(10, build);
    put16(12, static_cast<std::uint16_t>(N - 1));
    for (std::size_t i = 0; i + 1 < N; ++i)
        record[14 + i] = static_cast<unsigned char>(productVersion[i]);
    return record;
}

// The version in a record's bytes; nothing when the signature is wrong or
// the record is cut short.
boost::optional<FileVersion> parseRecord(const QByteArray& bytes);
// The version record of an ELF file; nothing when the file cannot be read,
// is not a 64-bit little-endian ELF file or holds no valid record.
boost::optional<FileVersion> readRecord(const QString& path);

// The string entries in a section's bytes; the first of a repeated name
// counts, and a name without its value at the end is dropped.
std::map<QString, QString> parseStrings(const QByteArray& bytes);
// The string entries of an ELF file; none when it cannot be read or holds
// no such section.
std::map<QString, QString> readStrings(const QString& path);

} // namespace kvz::version

// Embeds the version record of the program or library being built; use once
// per file, at namespace scope.
#define KVZ_VERSION_RECORD(major, minor, patch, build, productVersion)                           \
    [[gnu::used, gnu::section("kvz_version")]] static constexpr ::kvz::version::Record          \
        kvzVersionRecord = ::kvz::version::makeRecord(major, minor, patch, build, productVersion)

// Embeds the version's string entries, written as one literal of names and
// values, each followed by "\0": KVZ_VERSION_STRINGS("ProductName\0Kestrava\0").
#define KVZ_VERSION_STRINGS(pairs)                                                                \
    [[gnu::used, gnu::section("kvz_version_strings")]] static constexpr char kvzVersionStrings[] = pairs
