#include "seqbuild/GainTable.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/DumpFile.h"
#include "sysutil/UCurve.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>

namespace {

int driverGeneration(int fallback)
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver != nullptr ? driver->getDriverVersion() : fallback;
}

} // namespace

GainTable::GainTable()
    : m_working(std::make_unique<DynamicReceptionFunction>())
{
    switch (driverGeneration(0)) {
    case 1:
    case 2:
        m_analogCeiling = 3000;
        m_digitalCeiling = 4095;
        break;
    case 4:
        m_analogCeiling = 1228;
        m_digitalCeiling = 1024;
        break;
    default:
        m_analogCeiling = 1638;
        m_digitalCeiling = 1024;
        break;
    }
}

GainTable::~GainTable() { deleteAll(); }

void GainTable::CalcAnalogAndDigitalTGCValues(int percent, int analogCeiling, int digitalCeiling, int& analog,
                                              int& digital)
{
    const double x = percent / 100.0;
    analog = std::clamp(static_cast<int>(analogCeiling * x), 0, analogCeiling);
    digital = std::clamp(static_cast<int>(digitalCeiling * x), 0, digitalCeiling);
}

void GainTable::append(std::vector<int32_t> analog, std::vector<int32_t> digital)
{
    m_analog.push_back(std::make_unique<DynamicReceptionFunction>(std::move(analog)));
    m_digital.push_back(std::make_unique<DynamicReceptionFunction>(std::move(digital)));
}

void GainTable::addAnalogAndDigitalTGCsForB(const UCurve& curve, int curvePoints, int count, int minPoints,
                                            bool holdTail, int holdPoints)
{
    m_working->CreateFromCurve(curve, 0, 100, curvePoints, holdPoints);
    std::vector<int32_t> working = m_working->GetPoints();
    while (!working.empty() && static_cast<int>(working.size()) < minPoints)
        working.push_back(working.back());

    const size_t n = static_cast<size_t>(std::max(count, 0));
    std::vector<int32_t> analog(n);
    std::vector<int32_t> digital(n);
    for (size_t i = 0; i < n; ++i) {
        const int p = std::clamp(i < working.size() ? working[i] : 0, 0, 100);
        CalcAnalogAndDigitalTGCValues(p, m_analogCeiling, m_digitalCeiling, analog[i], digital[i]);
    }
    if (holdTail) {
        // The far end of a long line holds the near gain.
        const size_t tail = count > 350 ? 50 : 25;
        if (n >= tail)
            std::fill(analog.begin() + static_cast<std::ptrdiff_t>(n - tail + 1), analog.end(), analog[0]);
    }
    append(std::move(analog), std::move(digital));
}

void GainTable::addCurve(const UCurve& curve, int count, int points, int delay)
{
    if (points == 0)
        points = count;
    DynamicReceptionFunction sampled;
    sampled.CreateFromCurveWithDelayAdjustment(curve, 0, 100, points, delay);
    std::vector<int32_t> values = sampled.GetPoints();
    if (!values.empty() && points < count)
        values.insert(values.end(), static_cast<size_t>(count - points), values[static_cast<size_t>(points - 1)]);
    if (!values.empty())
        values.push_back(values.front());

    // A negative gain offset must not produce negative codes: the masks of
    // the data table would turn them into near-maximum gain.
    auto code = [this](int32_t v, int ceiling) {
        return std::max(static_cast<int32_t>(ceiling * std::min((v + m_pwGainOffset) / 100.0, 1.0)), 0);
    };
    std::vector<int32_t> analog(values.size());
    std::vector<int32_t> digital(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        analog[i] = code(values[i], m_analogCeiling);
        digital[i] = code(values[i], m_digitalCeiling);
    }
    append(std::move(analog), std::move(digital));
}

void GainTable::addLinear(int analogStart, int analogEnd, int digitalStart, int digitalEnd, int count)
{
    DynamicReceptionFunction analog;
    DynamicReceptionFunction digital;
    analog.CreateLinear(analogStart, analogEnd, count);
    digital.CreateLinear(digitalStart, digitalEnd, count);
    append(analog.GetPoints(), digital.GetPoints());
}

void GainTable::addCopy(int entry)
{
    if (entry < 0 || entry >= static_cast<int>(m_analog.size()))
        return;
    append(m_analog[static_cast<size_t>(entry)]->GetPoints(), m_digital[static_cast<size_t>(entry)]->GetPoints());
}

int GainTable::getSize() const
{
    int points = 0;
    for (const auto& curve : m_analog)
        points += curve->GetCount();
    return 4 * points;
}

void GainTable::buildDataTableToLoad()
{
    m_data.clear();
    kvzLogger::kvzLogHelper(__FILE__, "GainTable::buildDataTableToLoad", __LINE__, kvzLogger::LOG_TRACE, 0)(
        L"gain table updated");
    m_baseAddresses.clear();
    m_sizes.clear();
    // The driver loads getSize words; the words past the points are zero
    // rather than whatever the allocation held.
    m_data.assign(static_cast<size_t>(getSize()), 0);
    const uint32_t digitalMask = driverGeneration(3) == 2 ? 0xFFF : 0x3FFF;
    size_t at = 0;
    for (size_t k = 0; k < m_analog.size(); ++k) {
        const std::vector<int32_t>& analog = m_analog[k]->GetPoints();
        const std::vector<int32_t>& digital = m_digital[k]->GetPoints();
        m_baseAddresses.push_back(static_cast<int32_t>(at));
        m_sizes.push_back(static_cast<int32_t>(analog.size()) - 1);
        for (size_t j = 0; j < analog.size(); ++j) {
            const uint32_t d = j < digital.size() ? static_cast<uint32_t>(digital[j]) : 0u;
            m_data[at++] = (d & digitalMask) << 16 | (static_cast<uint32_t>(analog[j]) & 0xFFF);
        }
    }
}

void GainTable::deleteAll()
{
    m_analog.clear();
    m_digital.clear();
    m_data.clear();
    m_baseAddresses.clear();
    m_sizes.clear();
}

bool GainTable::tieLastPoint(int entry, int other)
{
    const int count = static_cast<int>(m_analog.size());
    if (entry < 0 || other < 0 || entry >= count || other >= count)
        return false;
    const auto at = [](int index) { return static_cast<size_t>(index); };
    m_analog[at(entry)]->SetLastPointTo(m_analog[at(other)].get());
    m_digital[at(entry)]->SetLastPointTo(m_digital[at(other)].get());
    return true;
}

const DynamicReceptionFunction* GainTable::getAnalogTGC(int index) const
{
    return index >= 0 && index < static_cast<int>(m_analog.size()) ? m_analog[static_cast<size_t>(index)].get()
                                                                    : nullptr;
}

const DynamicReceptionFunction* GainTable::getDigitalTGC(int index) const
{
    return index >= 0 && index < static_cast<int>(m_digital.size()) ? m_digital[static_cast<size_t>(index)].get()
                                                                     : nullptr;
}

int GainTable::getTGCBaseAddr(int index) const
{
    return index >= 0 && index < getNumCurves() ? m_baseAddresses[static_cast<size_t>(index)] : 0;
}

int GainTable::getTGCSize(int index) const
{
    return index >= 0 && index < getNumCurves() ? m_sizes[static_cast<size_t>(index)] : 0;
}

void GainTable::dump(const std::wstring& folder) const
{
    if (m_data.empty())
        return;
    const DumpFile::Ptr file = DumpFile::open(DumpFile::path(folder, DumpFile::timeStamp() + L"_gaintable.csv"), "w");
    if (!file)
        return;
    std::FILE* out = file.get();
    for (int k = 0; k < getNumCurves(); ++k) {
        const int n = m_sizes[static_cast<size_t>(k)] + 1;
        std::fprintf(out, "TGC_ID ,numTGCSamples\n ");
        std::fprintf(out, "%d, %d  \n", k, n);
        std::fprintf(out, "AnalogGain, AnalogGain (Hex), DigitalGain DigitalGain(Hex)\n");
        for (int j = 0; j < n; ++j) {
            const uint32_t w = m_data[static_cast<size_t>(m_baseAddresses[static_cast<size_t>(k)] + j)];
            std::fprintf(out, "%d, 0x%x, ", w & 0xFFF, w & 0xFFF);
            std::fprintf(out, "%d, 0x%x\n", (w >> 16) & 0xFFF, (w >> 16) & 0xFFF);
        }
        std::fprintf(out, "\n");
    }
}
