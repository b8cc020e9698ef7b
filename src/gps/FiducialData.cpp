#include "gps/FiducialData.h"

#include "foundation/CEntity.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The six attribute names of sample i, in writing order.
std::wstring attributeName(wchar_t field, int i)
{
    return std::wstring(L"fiducial_") + field + std::to_wstring(i);
}

constexpr wchar_t kFields[] = {L'x', L'y', L'z', L'a', L'e', L'r'};
constexpr const wchar_t* kSizeAttribute = L"fiducial_size";

// The six stored numbers of a sample, in the order of kFields.
template <typename Record>
auto fieldsOf(Record& s)
{
    return std::array{&s.x, &s.y, &s.z, &s.a, &s.e, &s.r};
}

}  // namespace

FiducialData::FiducialData() : m_size(0) {}
FiducialData::FiducialData(const FiducialData& other) = default;

FiducialData& FiducialData::operator=(const FiducialData& other)
{
    if (this != &other) {
        std::copy(std::begin(other.m_sensors), std::end(other.m_sensors), std::begin(m_sensors));
        m_size = other.m_size;
    }
    return *this;
}

FiducialData::~FiducialData() = default;

uint16_t FiducialData::GetQuality() const
{
    if (m_size < 1 || m_size > kMaxSensors)
        return SensorRecord::kNoQuality;
    uint16_t worst = 0;
    for (int i = 0; i < m_size; ++i) {
        if (!m_sensors[i].IsValid())
            return SensorRecord::kNoQuality;
        worst = std::max(worst, m_sensors[i].quality);
    }
    return worst;
}

bool FiducialData::IsEmpty() const { return m_size == 0; }

void FiducialData::Reset()
{
    m_size = 0;
    for (SensorRecord& s : m_sensors)
        s.Reset();
}

bool FiducialData::Load(const CEntity& entity)
{
    if (!entity.IsValid())
        return false;
    // A count the snapshot cannot hold would send every reader past the
    // three samples: such a file's snapshot loads as an empty one.
    const int size = entity.GetAttributeInt(kSizeAttribute, 0);
    if (size < 0 || size > kMaxSensors) {
        Reset();
        return true;
    }
    m_size = static_cast<uint16_t>(size);
    for (int i = 0; i < kMaxSensors; ++i) {
        const auto fields = fieldsOf(m_sensors[i]);
        for (int f = 0; f < 6; ++f)
            *fields[f] = entity.GetAttributeDouble(attributeName(kFields[f], i).c_str(), 0.0);
    }
    // The third entry of a two-sensor snapshot is a generated point, not a
    // sample: only its position is rebuilt.
    const int samples = m_size == 3 ? 3 : 2;
    for (int i = 0; i < samples; ++i)
        m_sensors[i].matrix.rotateZYX(m_sensors[i].a, m_sensors[i].e, m_sensors[i].r);
    if (m_size == 2)
        RegenerateThirdPoint();
    return true;
}

void FiducialData::RegenerateThirdPoint()
{
    const XVector3by1 p3 = m_sensors[0].generateThirdPoint(m_sensors[1]);
    m_sensors[2].x = p3.x;
    m_sensors[2].y = p3.y;
    m_sensors[2].z = p3.z;
}

bool FiducialData::Save(const CEntity& entity) const
{
    if (!entity.IsValid())
        return false;
    for (int i = 0; i < kMaxSensors; ++i) {
        const auto fields = fieldsOf(m_sensors[i]);
        for (int f = 0; f < 6; ++f)
            entity.SetAttributeDouble(attributeName(kFields[f], i).c_str(), *fields[f], -1);
    }
    entity.SetAttribute(kSizeAttribute, static_cast<int>(m_size));
    return true;
}

CString FiducialData::ToString() const
{
    std::wstring text = platform::wformat(L"FiducialData[%d] ", static_cast<int>(m_size));
    for (int i = 0; i < kMaxSensors; ++i)
        text += platform::wformat(L"\n%d: %s", i, static_cast<const wchar_t*>(m_sensors[i].ToString()));
    return CString(text);
}
