#pragma once

#include <cstdint>
#include <string>

namespace kvz {

// A byte count. All 64 bits set is the invalid size that the volume queries
// give on failure; arithmetic and comparisons treat it as the largest count.
class FileSize
{
public:
    enum Units { Bytes = 0, KB, MB, GB, TB, PB, EB };

    FileSize() = default;
    FileSize(unsigned long long bytes);
    // Values that give no count (negative, not a number, too large for 64
    // bits) and units beyond EB give the invalid size.
    FileSize(double value, Units units);

    bool operator==(const FileSize& other) const;
    bool operator!=(const FileSize& other) const;
    bool operator<(const FileSize& other) const;
    bool operator<=(const FileSize& other) const;
    bool operator>(const FileSize& other) const;
    bool operator>=(const FileSize& other) const;
    FileSize operator+(const FileSize& other) const;
    FileSize& operator+=(const FileSize& other);
    FileSize& operator*=(unsigned short factor);

    unsigned long long totalBytes() const;
    bool isValid() const;
    Units bestUnits() const;
    // Units beyond EB give 0.
    double convert(Units units) const;
    // Halves round up; results beyond the int range are clamped to it.
    int round(Units units) const;
    std::wstring format(int decimals) const;
    std::wstring format(Units units, int decimals) const;

    static std::wstring toString(Units units);
    // The capacity of the volume holding path, or the invalid size.
    static FileSize diskSize(const std::wstring& path);
    // The space on that volume available to the calling user, or the invalid size.
    static FileSize freeSpace(const std::wstring& path);

private:
    std::uint64_t m_bytes = 0;
};

} // namespace kvz
