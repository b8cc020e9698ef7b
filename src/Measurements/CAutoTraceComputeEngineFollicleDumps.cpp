// The follicle engine's diagnostic files, for study of its stages offline:
// little-endian records in the named folder Dump, each written whole beside
// its name and renamed into place.

#include "Measurements/CAutoTraceComputeEngineFollicle.h"

#include "platform/FileName.h"
#include "sysutil/FrameFileWriter.h"
#include "sysutil/kvzPath.h"

#include <cstring>
#include <string>

namespace {

// Appends little-endian bytes of an int32 or a float64.
class FollicleDumpBytes {
public:
    // Converting to unsigned first keeps the shifts well defined for negative values, and shifting
    // from the low end fixes the byte order whatever the host's is: 258 goes out as 02 01 00 00.
    void int32(int32_t value)
    {
        const uint32_t bits = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    }
    void float64(double value)
    {
        // The bit pattern is copied by memcpy, since reading a double through an integer pointer
        // would break the aliasing rules.
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    }
    void bytes(const unsigned char* data, std::size_t count) { m_bytes.insert(m_bytes.end(), data, data + count); }

    // Nothing is reported: the files are for study only.
    void save(const wchar_t* prefix, const std::wstring& name) const
    {
        const std::wstring path = kvzPath::getPath(kvzPath::Dump, std::wstring(prefix) + name + L".dat");
        FrameFileWriter writer(platform::toPath(path).string());
        writer.writeBytes(m_bytes.data(), m_bytes.size());
        writer.commit();
    }

private:
    std::vector<unsigned char> m_bytes;
};

// Widens each side before multiplying, so a large image cannot overflow int. A zero or negative
// side gives 0, which leaves a record holding its header alone.
std::size_t followDumpArea(int width, int height)
{
    return width > 0 && height > 0 ? std::size_t(width) * std::size_t(height) : 0;
}

} // namespace

void CAutoTraceComputeEngineFollicle::SaveData(int width, int height, const unsigned char* pixels,
                                               const std::wstring& name) const
{
    if (!pixels)
        return;
    FollicleDumpBytes out;
    out.int32(width);
    out.int32(height);
    // The caller must supply width * height bytes, as only a null pointer is checked for.
    out.bytes(pixels, followDumpArea(width, height));
    out.save(L"imgUC", name);
}

void CAutoTraceComputeEngineFollicle::SaveDoubleData(int width, int height, const double* values,
                                                     const std::wstring& name) const
{
    if (!values)
        return;
    FollicleDumpBytes out;
    out.int32(width);
    out.int32(height);
    for (std::size_t i = 0; i < followDumpArea(width, height); ++i)
        out.float64(values[i]);
    // The prefix img, against imgUC for bytes, tells a reader that eight-byte values follow the
    // same two-integer header.
    out.save(L"img", name);
}

// Both counts come first because the lists may differ in length, and a reader needs them to find
// where the integers stop and the float64 values start. Two radii and three angles give 16 header
// bytes, then 8, then 24, 48 in all.
void CAutoTraceComputeEngineFollicle::SavePolar(const std::vector<int>& radii, const std::vector<double>& angles,
                                                const std::wstring& name) const
{
    FollicleDumpBytes out;
    out.int32(int32_t(radii.size()));
    out.int32(int32_t(angles.size()));
    out.int32(m_workSeed.x);
    out.int32(m_workSeed.y);
    for (const int r : radii)
        out.int32(r);
    for (const double a : angles)
        out.float64(a);
    out.save(L"polar", name);
}

void CAutoTraceComputeEngineFollicle::SaveXY(int w, int h, const std::vector<UPoint>& points,
                                             const std::wstring& name) const
{
    // More values than points would be read past the list: nothing is written.
    const std::size_t count = followDumpArea(w, h);
    if (count > points.size())
        return;
    FollicleDumpBytes out;
    out.int32(w);
    out.int32(h);
    out.int32(m_workSeed.x);
    out.int32(m_workSeed.y);
    // The coordinates are stored as planes, all x before all y, so a reader finds the first y at
    // 16 + 4 * w * h bytes.
    for (std::size_t i = 0; i < count; ++i)
        out.int32(points[i].x);
    for (std::size_t i = 0; i < count; ++i)
        out.int32(points[i].y);
    out.save(L"xy", name);
}

// Has the layout and prefix of the integer overload but eight-byte values. The header does not
// record the element type, so a reader must know which overload wrote the file. Each array must
// hold w * h values.
void CAutoTraceComputeEngineFollicle::SaveXY(int w, int h, const double* x, const double* y,
                                             const std::wstring& name) const
{
    if (!x || !y)
        return;
    const std::size_t count = followDumpArea(w, h);
    FollicleDumpBytes out;
    out.int32(w);
    out.int32(h);
    out.int32(m_workSeed.x);
    out.int32(m_workSeed.y);
    for (std::size_t i = 0; i < count; ++i)
        out.float64(x[i]);
    for (std::size_t i = 0; i < count; ++i)
        out.float64(y[i]);
    out.save(L"xy", name);
}

void CAutoTraceComputeEngineFollicle::SaveKVZ_POINTArray(const std::vector<UPoint>& points,
                                                         const std::wstring& name) const
{
    // The list is passed as one row, so its area equals its size and passes the length check. An
    // empty list becomes 0 by 1 and writes just the header.
    SaveXY(int(points.size()), 1, points, name);
}
