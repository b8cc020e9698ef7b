#include "utility/FileSize.h"

#include <QString>
#include <cmath>
#include <limits>
#include <sys/statvfs.h>

namespace kvz {

namespace {

constexpr std::uint64_t invalidCount = std::numeric_limits<std::uint64_t>::max();

bool knownUnits(FileSize::Units units)
{
    return units >= FileSize::Bytes && units <= FileSize::EB;
}

std::uint64_t factor(FileSize::Units units)
{
    return knownUnits(units) ? std::uint64_t{1} << (10 * static_cast<unsigned>(units)) : 0;
}

// statvfs stands in for the volume query; the fragment size is its unit.
bool queryVolume(const std::wstring& path, struct statvfs& info)
{
    const QByteArray native = QString::fromStdWString(path).toUtf8();
    return !native.isEmpty() && statvfs(native.constData(), &info) == 0;
}

} // namespace

FileSize::FileSize(unsigned long long bytes) : m_bytes(bytes)
{
}

FileSize::FileSize(double value, Units units) : m_bytes(invalidCount)
{
    const double bytes = value * static_cast<double>(factor(units));
    // 2^64 as a double; every double below it fits the count.
    constexpr double limit = 18446744073709551616.0;
    if (knownUnits(units) && bytes >= 0 && bytes < limit)
        m_bytes = static_cast<std::uint64_t>(bytes);
}

bool FileSize::operator==(const FileSize& other) const { return m_bytes == other.m_bytes; }
bool FileSize::operator!=(const FileSize& other) const { return m_bytes != other.m_bytes; }
bool FileSize::operator<(const FileSize& other) const { return m_bytes < other.m_bytes; }
bool FileSize::operator<=(const FileSize& other) const { return m_bytes <= other.m_bytes; }
bool FileSize::operator>(const FileSize& other) const { return m_bytes > other.m_bytes; }
bool FileSize::operator>=(const FileSize& other) const { return m_bytes >= other.m_bytes; }

FileSize FileSize::operator+(const FileSize& other) const
{
    return FileSize(static_cast<unsigned long long>(m_bytes + other.m_bytes));
}

FileSize& FileSize::operator+=(const FileSize& other)
{
    m_bytes += other.m_bytes;
    return *this;
}

FileSize& FileSize::operator*=(unsigned short multiplier)
{
    m_bytes *= multiplier;
    return *this;
}

unsigned long long FileSize::totalBytes() const
{
    return m_bytes;
}

bool FileSize::isValid() const
{
    return m_bytes != invalidCount;
}

FileSize::Units FileSize::bestUnits() const
{
    if (!isValid())
        return Bytes;
    for (int u = Bytes; u < EB; ++u)
        if (m_bytes < factor(static_cast<Units>(u + 1)))
            return static_cast<Units>(u);
    return EB;
}

double FileSize::convert(Units units) const
{
    const std::uint64_t unitFactor = factor(units);
    if (unitFactor == 0)
        return 0.0;
    return static_cast<double>(m_bytes) / static_cast<double>(unitFactor);
}

int FileSize::round(Units units) const
{
    const double rounded = std::trunc(convert(units) + 0.5);
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

std::wstring FileSize::format(int decimals) const
{
    return format(bestUnits(), decimals);
}

std::wstring FileSize::format(Units units, int decimals) const
{
    QString amount;
    if (!isValid())
        amount = QStringLiteral("?");
    else if (units == Bytes)
        amount = QString::number(static_cast<qulonglong>(m_bytes));
    else
        amount = QString::number(convert(units), 'f', decimals);
    return QStringLiteral("%1 %2").arg(amount).arg(QString::fromStdWString(toString(units))).toStdWString();
}

std::wstring FileSize::toString(Units units)
{
    static const wchar_t* const names[] = {L"bytes", L"KB", L"MB", L"GB", L"TB", L"PB", L"EB"};
    return knownUnits(units) ? names[units] : L"??";
}

FileSize FileSize::diskSize(const std::wstring& path)
{
    struct statvfs info{};
    if (!queryVolume(path, info))
        return FileSize(static_cast<unsigned long long>(invalidCount));
    return FileSize(static_cast<unsigned long long>(info.f_blocks) * info.f_frsize);
}

FileSize FileSize::freeSpace(const std::wstring& path)
{
    struct statvfs info{};
    if (!queryVolume(path, info))
        return FileSize(static_cast<unsigned long long>(invalidCount));
    return FileSize(static_cast<unsigned long long>(info.f_bavail) * info.f_frsize);
}

} // namespace kvz
