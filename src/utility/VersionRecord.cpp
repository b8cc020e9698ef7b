/*
 * Walks an ELF file from its header through the section table and the section names to one named
 * section, whose bytes parseRecord or parseStrings then decodes. File reads go through readAt,
 * which checks offset and size against the file. A failure on the way yields empty bytes, which
 * the parsers turn into no record or no entries.
 */
#include "utility/VersionRecord.h"

#include <QFile>
#include <cstring>

namespace kvz::version {

namespace {

// Starts at the highest byte: 34 12 with width 2 gives 0x12, then 0x1234. The caller makes sure
// that offset + width lies inside bytes.
std::uint64_t littleEndian(const QByteArray& bytes, int offset, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// Reads exactly size bytes at offset; empty when the file is shorter.
QByteArray readAt(QFile& file, std::uint64_t offset, std::uint64_t size)
{
    const auto fileSize = static_cast<std::uint64_t>(file.size());
    // Subtracting from fileSize, once offset is known to fit, avoids the wrap-around that offset +
    // size could have. The 1 GiB cap keeps sizes within an int.
    if (offset > fileSize || size > fileSize - offset || size > (1u << 30) || !file.seek(static_cast<qint64>(offset)))
        return {};
    QByteArray bytes = file.read(static_cast<qint64>(size));
    return static_cast<std::uint64_t>(bytes.size()) == size ? bytes : QByteArray();
}

constexpr int elfHeaderSize = 64;
constexpr int sectionHeaderSize = 64;

struct Section
{
    std::uint32_t name;
    std::uint64_t offset;
    std::uint64_t size;
};

Section sectionAt(const QByteArray& headers, int index)
{
    const int base = index * sectionHeaderSize;
    return {static_cast<std::uint32_t>(littleEndian(headers, base, 4)), littleEndian(headers, base + 24, 8),
            littleEndian(headers, base + 32, 8)};
}

bool isElf64LittleEndian(const QByteArray& header)
{
    // The literal is split because E would otherwise count as a hex digit of the escape before it.
    // Bytes 4 and 5 state 64-bit and little-endian, the form the fixed offsets here rely on.
    return header.size() == elfHeaderSize && header.startsWith("\x7f" "ELF") && header[4] == 2 && header[5] == 1;
}

QByteArray sectionOf(QFile& file, const char* sectionName)
{
    const QByteArray header = readAt(file, 0, elfHeaderSize);
    if (!isElf64LittleEndian(header))
        return {};
    const std::uint64_t tableOffset = littleEndian(header, 40, 8);
    const auto entrySize = static_cast<int>(littleEndian(header, 58, 2));
    const auto count = static_cast<int>(littleEndian(header, 60, 2));
    const auto namesIndex = static_cast<int>(littleEndian(header, 62, 2));
    // Also refuses a count of 0, so namesIndex is valid for sectionAt, which does no check of its
    // own.
    if (entrySize != sectionHeaderSize || namesIndex >= count)
        return {};
    const QByteArray headers = readAt(file, tableOffset, std::uint64_t(count) * sectionHeaderSize);
    if (headers.isEmpty())
        return {};
    const Section namesSection = sectionAt(headers, namesIndex);
    const QByteArray names = readAt(file, namesSection.offset, namesSection.size);
    // The closing zero makes the match exact; without it kvz_version would also match the start of
    // kvz_version_strings.
    const QByteArray wanted = QByteArray(sectionName) + '\0';
    for (int i = 0; i < count; ++i)
    {
        const Section section = sectionAt(headers, i);
        if (section.name < static_cast<std::uint64_t>(names.size()) &&
            names.mid(static_cast<int>(section.name), wanted.size()) == wanted)
            return readAt(file, section.offset, section.size);
    }
    return {};
}

} // namespace

boost::optional<FileVersion> parseRecord(const QByteArray& bytes)
{
    if (bytes.size() < 14 || littleEndian(bytes, 0, 4) != recordSignature)
        return boost::none;
    const auto textLength = static_cast<int>(littleEndian(bytes, 12, 2));
    // The length counts the text alone, so zero padding after it is ignored.
    if (static_cast<std::size_t>(textLength) > maxProductVersionBytes || bytes.size() < 14 + textLength)
        return boost::none;
    const FileVersion::Numbers numbers{
        static_cast<std::uint16_t>(littleEndian(bytes, 4, 2)), static_cast<std::uint16_t>(littleEndian(bytes, 6, 2)),
        static_cast<std::uint16_t>(littleEndian(bytes, 8, 2)), static_cast<std::uint16_t>(littleEndian(bytes, 10, 2))};
    return FileVersion(numbers, QString::fromUtf8(bytes.mid(14, textLength)));
}

boost::optional<FileVersion> readRecord(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return boost::none;
    return parseRecord(sectionOf(file, recordSection));
}

std::map<QString, QString> parseStrings(const QByteArray& bytes)
{
    std::map<QString, QString> entries;
    int pos = 0;
    while (pos < bytes.size()) {
        const int nameEnd = bytes.indexOf('\0', pos);
        if (nameEnd < 0)
            break;
        // A zero where a name should start is padding between pairs: A 0 x 0 0 B 0 y 0 gives A=x
        // and B=y. A value may be empty, since its end is sought right after the name's zero.
        if (nameEnd == pos) {
            ++pos;
            continue;
        }
        const int valueEnd = bytes.indexOf('\0', nameEnd + 1);
        if (valueEnd < 0)
            break;
        entries.emplace(QString::fromUtf8(bytes.mid(pos, nameEnd - pos)),
                        QString::fromUtf8(bytes.mid(nameEnd + 1, valueEnd - nameEnd - 1)));
        pos = valueEnd + 1;
    }
    return entries;
}

std::map<QString, QString> readStrings(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return parseStrings(sectionOf(file, stringsSection));
}

} // namespace kvz::version
