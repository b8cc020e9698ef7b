/*
 * Supplies the behaviour that imaging modes share: reading the settings, building the hardware
 * tables for a probe, looking up shoots and foci, and converting between beams, elements, depths
 * and times. Create leads to Init, which stores the memory objects, builds the tables through
 * AssignProbe and then lets the mode lay out its data blocks. GetVariables collects changes in
 * m_updateMask, which decides what a later load sends. The driver is fetched from its factory at
 * each use and may be null, in which case the queries fall back to 0 or false. Many virtual steps
 * do nothing here and simply report success.
 */
#include "seqbuild/Sequencer.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/CineMemory.h"
#include "seqbuild/DizeMuxTable.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/RaylineParameterSet.h"
#include "seqbuild/ShootTable.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <utility>

// Constructor and destructor are defined here because the header only forward-declares the table
// classes, and their unique_ptr members need the complete types to destroy them.
Sequencer::Sequencer() = default;

Sequencer::~Sequencer()
{
    DeleteDataBlocks();
    m_raylines.clear();
    m_dataBlocks.clear();
    for (auto& function : m_receptionFunctions)
        function = DynamicReceptionFunction();
    m_dizeMuxTable.reset();
    m_shootTable.reset();
    m_focusTable.reset();
    m_raylineParams.reset();
    m_gainTable.reset();
}

void Sequencer::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    // The caller's list is emptied first, so an override that adds its own variables has to call
    // this before appending them.
    assignments.clear();
    // The sequencer writes the probe codes it reads; everything else it only reads.
    static const std::pair<const char*, EVarAccess> kVariables[] = {
        {"Probe Connector", ACCESS_READ},
        {"Probe ID Request", ACCESS_READ},
        {"Probe ID 0", ACCESS_WRITE},
        {"Probe ID 1", ACCESS_WRITE},
        {"Probe ID 2", ACCESS_WRITE},
        {"AFE Chip#0 Status", ACCESS_READ},
        {"AFE Chip#1 Status", ACCESS_READ},
        {"AFE Chip#2 Status", ACCESS_READ},
        {"AFE Chip#3 Status", ACCESS_READ},
        {"AFE Chip#4 Status", ACCESS_READ},
        {"AFE Chip#5 Status", ACCESS_READ},
        {"AFE Chip#6 Status", ACCESS_READ},
        {"AFE Chip#7 Status", ACCESS_READ},
        {"CW Tx", ACCESS_READ},
        {"Power", ACCESS_READ},
        {"Max + Voltage", ACCESS_READ},
        {"Max - Voltage", ACCESS_READ},
        {"Filter Status", ACCESS_READ},
        {"Input Sync", ACCESS_READ},
        {"Output Sync", ACCESS_READ},
        {"Output Sync2", ACCESS_READ},
        {"B RF Decimation", ACCESS_READ},
        {"Acoustic Test Center", ACCESS_READ},
        {"Acoustic Test Width", ACCESS_READ},
        {"Open Connector", ACCESS_READ},
        {"Voltage Offset Plus", ACCESS_READ},
        {"Voltage Offset Negative", ACCESS_READ},
        {"VCA Lna Input Clamp", ACCESS_READ},
        {"VCA Active Termination", ACCESS_READ},
        {"Lna Integrator Enable", ACCESS_READ},
        {"Pga Integrator Enable", ACCESS_READ},
        {"HPF Digital Enable", ACCESS_READ},
        {"HPF Digital Value", ACCESS_READ},
        {"Biplane Toggle Views", ACCESS_READ},
    };
    for (const auto& [name, access] : kVariables)
        VariableUtility::AddAssignment(assignments, name, VARTYPE_INTEGER, access);
}

// Rebuilds the three tables that depend on the probe; the gain table and the rayline parameters
// stay as they are. The shoot table also takes the receive firmware revision, which is 0 when
// there is no driver.
void Sequencer::AssignProbe(const KvzProbe* probe)
{
    m_probe = probe;
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    const int revision = driver ? driver->getRxFirmwareId() : 0;
    m_shootTable = std::make_unique<ShootTable>(probe, revision);
    m_focusTable = std::make_unique<FocusTable>(probe);
    m_dizeMuxTable = std::make_unique<DizeMuxTable>(probe);
}

// Changes the probe pointer alone: the shoot, focus and mux tables remain those built for the
// probe given to AssignProbe.
void Sequencer::AssignOtherProbe(const KvzProbe* probe)
{
    m_probe = probe;
}

void Sequencer::Init3DMotorParams()
{
    if (KvzDriverBase* driver = KvzDriverFactory::getInstance())
        driver->setMotorSweep(0, 0, 0);
}

bool Sequencer::UseMotor() const
{
    return true;
}

void Sequencer::SetAutoTGCCurve(int*, int) {}

void Sequencer::SetAutoTGCState(int) {}

int Sequencer::GetEnableAutoTGCState(int)
{
    return 0;
}

bool Sequencer::GetVariables(bool)
{
    static const char* const kAfe[] = {
        "AFE Chip#0 Status", "AFE Chip#1 Status", "AFE Chip#2 Status", "AFE Chip#3 Status",
        "AFE Chip#4 Status", "AFE Chip#5 Status", "AFE Chip#6 Status", "AFE Chip#7 Status",
    };
    for (int i = 0; i < 8; ++i)
        GetVariableInt(kAfe[i], m_afeStatus[i], m_updateMask, kUpdateFrontEnd, 1);

    // Each row binds a member by reference to its variable, the update bits it marks and its
    // default. The combined masks are 0x202 for kUpdateSequence with kUpdateVCA, and 0x6 for
    // kUpdateSequence with kUpdateShoots. The choice decides whether a running board can take the
    // change: "Filter Status" marks only kUpdateVCA and passes LoadsWhileRunning, while "B RF
    // Decimation" also marks the sequence and does not.
    const struct {
        const char* name;
        int& member;
        int bits;
        int defaultValue;
    } reads[] = {
        {"CW Tx", m_cwTx, kUpdateFrontEnd, 1},
        {"Power", m_power, kUpdatePower, 15},
        {"Max + Voltage", m_maxPlusVoltage, kUpdatePower, 0},
        {"Max - Voltage", m_maxMinusVoltage, kUpdatePower, 0},
        {"Voltage Offset Plus", m_voltageOffsetPlus, kUpdatePower, 0},
        {"Voltage Offset Negative", m_voltageOffsetNegative, kUpdatePower, 0},
        {"Filter Status", m_filterStatus, kUpdateVCA, 1},
        {"Input Sync", m_inputSync, kUpdateSequence, 0},
        {"Output Sync", m_outputSync, kUpdateSequence, 0},
        {"Output Sync2", m_outputSync2, kUpdateSequence, 0},
        {"B RF Decimation", m_bRfDecimation, 0x202, 0},
        {"Acoustic Test Center", m_acousticTestCenter, 0x6, -1},
        {"Acoustic Test Width", m_acousticTestWidth, 0x6, 1},
        {"Open Connector", m_openConnector, kUpdateConnector, 0},
        {"Probe Connector", m_probeConnector, kUpdateConnector, 0},
        {"VCA Lna Input Clamp", m_lnaInputClamp, 0x202, 0},
        {"VCA Active Termination", m_activeTermination, 0x202, 0},
        {"Lna Integrator Enable", m_lnaIntegratorEnable, 0x202, 0},
        {"Pga Integrator Enable", m_pgaIntegratorEnable, 0x202, 0},
        {"HPF Digital Enable", m_hpfDigitalEnable, 0x202, 0},
        {"HPF Digital Value", m_hpfDigitalValue, 0x202, 0},
        {"Biplane Toggle Views", m_biplaneToggleViews, 0x4E, 0},
    };
    for (const auto& r : reads)
        GetVariableInt(r.name, r.member, m_updateMask, r.bits, r.defaultValue);
    return true;
}

bool Sequencer::Calculate(bool)
{
    return true;
}

int Sequencer::GetMaxFrameIndex() const
{
    return 16000;
}

// Gives the blocks equal shares, counted over every data type: four entries get 0.25 each. A null
// entry is counted but receives nothing. With no entries the inner loop never runs, so the
// division by zero is not reached.
void Sequencer::SetCinePercentages()
{
    size_t count = 0;
    for (const auto& [type, blocks] : m_dataBlocks)
        count += blocks.size();
    for (const auto& [type, blocks] : m_dataBlocks)
        for (const auto& block : blocks)
            if (block)
                block->SetMainPercentage(1.0 / static_cast<double>(count));
}

std::string Sequencer::GetPulseShape(LineType type)
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    // A missing driver is treated like any version other than 4. Version 4 changes only the colour
    // and PW shapes; RF and M lines keep "+-".
    const bool fourth = driver && driver->getPciVersion() == 4;
    switch (type) {
    case LineRF:
    case LineMPre: return "+-";
    case LineColor: return fourth ? "-+" : "+-";
    case LinePW: return fourth ? "-+" : "-0";
    default: return "00";
    }
}

// The order matters: AddImageSpaces is virtual and runs last, so a mode's override finds the
// probe, the memory objects and all five tables in place. A null cine memory is accepted here and
// leaves the DMA controller null; Create is the entry that refuses it.
bool Sequencer::Init(const CineMemory* cineMemory, const MemoryBlock* memoryBlock, const KvzProbe* probe)
{
    m_dmaController = cineMemory ? cineMemory->getDmaController() : nullptr;
    m_memoryBlock = memoryBlock;
    m_cineMemory = cineMemory;
    AssignProbe(probe);
    m_raylineParams = std::make_unique<RaylineParameterSet>();
    m_gainTable = std::make_unique<GainTable>();
    AddImageSpaces();
    return true;
}

// SDUVRF lines have no entries of their own under this search and use those of the RF lines.
// Without a table the result is 0, which is also a valid index, so callers should judge success by
// the pointer: it is null when there is no table or the index lies outside it.
int Sequencer::FindShoot(int beam, LineType type, int zone, int index, const Shoot** shoot, int variant) const
{
    const LineType searched = type == LineSDUVRF ? LineRF : type;
    const int found = m_shootTable ? m_shootTable->find(beam, searched, zone, index, variant) : 0;
    if (shoot)
        *shoot = m_shootTable && found >= 0 && found < m_shootTable->getShootCount() ? m_shootTable->getShoot(found)
                                                                                    : nullptr;
    return found;
}

// Follows the same rules as FindShoot, including the RF substitution and the index 0 when no table
// exists. The range check comes before the cast to unsigned, which would turn a negative result
// into a huge index.
int Sequencer::FindFocus(int beam, LineType type, const Focus** focus, int variant, int index) const
{
    const LineType searched = type == LineSDUVRF ? LineRF : type;
    const int found = m_focusTable ? m_focusTable->find(beam, searched, variant, index, 0) : 0;
    if (focus)
        *focus = m_focusTable && found >= 0 && found < m_focusTable->getFocusCount()
                     ? m_focusTable->getFocus(static_cast<unsigned>(found))
                     : nullptr;
    return found;
}

bool Sequencer::SetupDatablocks(bool)
{
    return true;
}

void Sequencer::AddImageSpaces()
{
    DeleteDataBlocks();
}

void Sequencer::DeleteDataBlocks()
{
    m_dataBlocks.clear();
}

bool Sequencer::CalcSequencingTable(bool)
{
    if (m_raylineParams)
        m_raylineParams->clearTable();
    return true;
}

// These steps are empty in the base; a mode overrides those for which it has a table to fill.
void Sequencer::CalcExcitations() {}
void Sequencer::CalcTGCTable() {}
void Sequencer::CalcFocusTable() {}
void Sequencer::CalcShootTable() {}
void Sequencer::CalcElementMask() {}
void Sequencer::CalcDizeMuxTable() {}

bool Sequencer::LoadCW(bool)
{
    return true;
}

void Sequencer::CountAcousticLines(const std::vector<SeqRLPrms>&, double) const {}

bool Sequencer::Create(CineMemory* cineMemory, MemoryBlock* memoryBlock, const KvzProbe* probe)
{
    if (!cineMemory)
        return false;
    return Init(cineMemory, memoryBlock, probe);
}

// Stores the values without marking m_updateMask, so this call alone makes nothing pending.
// GetVariables writes the same three members from their variables.
void Sequencer::SetSyncSignals(int input, int output, int output2)
{
    m_inputSync = input;
    m_outputSync = output;
    m_outputSync2 = output2;
}

int Sequencer::getChannelCount() const
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver ? driver->getChannelCount() : 0;
}

bool Sequencer::isMlaSupported() const
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver && driver->isMlaSupported();
}

int Sequencer::GetMinLineDuration() const
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver ? driver->getMinLineDuration() : 0;
}

int Sequencer::lineDurationToPRFinHz(int ticks)
{
    // A zero duration has no repetition frequency; the division would trap.
    if (ticks == 0)
        return 0;
    // A tick is 25 ns, so 40 ticks make a microsecond: 8000 ticks last 200 microseconds and give
    // 5000 Hz.
    return static_cast<int>(40.0 / ticks * 1000000.0);
}

int Sequencer::PRFinHzToPRPinMicroSec(int hz)
{
    if (hz == 0)
        return 0;
    // Integer division drops the fraction: 3000 Hz gives 333 microseconds, and a rate above
    // 1000000 Hz gives 0.
    return 1000000 / hz;
}

// A missing probe, or one without DIZE support, has nothing to load and counts as success.
// Otherwise a missing driver, a missing table, an unbuilt row or a refusal by the driver ends in
// the logged error and false.
bool Sequencer::loadDizeMuxTable(bool)
{
    if (!m_probe || !m_probe->supportsDIZE())
        return true;
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    bool loaded = false;
    if (driver && m_dizeMuxTable) {
        // The rows are 32-bit words; the driver takes them unsigned.
        const auto* rows = reinterpret_cast<const uint32_t* const*>(m_dizeMuxTable->getDizeMuxData());
        const int count = static_cast<int>(m_dizeMuxTable->getTableCount());
        // A table not built yet has no rows: the driver would read through null.
        const bool built = std::all_of(rows, rows + count, [](const uint32_t* row) { return row != nullptr; });
        // The test of built comes first so that the driver is not called with null rows. An empty
        // table passes that test and reaches the driver with a count of 0.
        loaded = built && driver->loadMuxTable(rows, count, m_dizeMuxTable->getFocusCount());
    }
    if (!loaded)
        kvzLogger::kvzLogHelper(__FILE__, "Sequencer::loadDizeMuxTable", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"loadDizeMuxTables failed with a %d table size", 384);
    return loaded;
}

// Returns the mean element position of count consecutive beams, which may fall between elements.
// With 128 elements and 255 beams the spacing is 0.5, so beams 100 and 101 lie at 50 and 50.5 and
// give 50.25. A phased array fires every beam from its middle, here 63.5. A single beam also takes
// the middle, which keeps the spacing from dividing by zero.
double Sequencer::ComputeElement(int firstBeam, int beamCount, int count) const
{
    if (!m_probe)
        return 0.0;
    const int elements = m_probe->m_numberOfElements;
    if (m_probe->isPhasedArray())
        return (elements - 1) * 0.5;
    if (count <= 0 || beamCount == 0)
        return 0.0;
    if (beamCount == 1)
        return (elements - 1) * 0.5;
    // Where the scan conversion draws the line, in the element counting of
    // the shoots and foci (element k at k): the lines run from the first
    // element's centre to the last one's. A line fired anywhere else is
    // drawn beside its echoes.
    const double spacing = (elements - 1.0) / (beamCount - 1.0);
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (firstBeam + i) * spacing;
    return sum / count;
}

unsigned Sequencer::GetAperture(bool colour, int depth, unsigned requested, bool fixed) const
{
    if (fixed)
        return requested;
    const std::vector<int32_t>& points = m_receptionFunctions[colour ? 2 : 0].GetPoints();
    // Without a reception function there is no limit to apply.
    if (points.empty())
        return requested;
    // The curve holds one point per 100 units of depth: depth 250 reads point 2, a negative depth
    // the first point and a depth past the end the last one.
    const size_t index = depth < 0 ? 0 : static_cast<size_t>(depth / 100);
    const unsigned limit = static_cast<unsigned>(index < points.size() ? points[index] : points.back());
    // A request of 0 means no wish and takes the limit. With a limit of 48, a request of 32 stays
    // 32 and one of 64 becomes 48.
    return requested != 0 && requested < limit ? requested : limit;
}

int Sequencer::GetUSDistance(int firstSample, int lastSample, int samplingFrequency, int speedOfSound)
{
    return static_cast<int>((lastSample - firstSample) * sysutil::GetSampleSize(samplingFrequency, speedOfSound));
}

std::wstring Sequencer::GetFocusTableFileName() const
{
    // The name carries the mode's cache id and the channel count, so tables for 32 and 64 channels
    // do not share a file. Any count other than 32, including the 0 returned without a driver,
    // selects "64".
    const std::wstring name =
        L"focus_" + getFocusCacheId() + L"_" + (getChannelCount() == 32 ? L"32" : L"64") + L".dat";
    return kvzPath::getPath(kvzPath::Luts, name);
}

VCAInfo Sequencer::vcaInfo() const
{
    // The values go in by position and are all plain integers, so their order must match what
    // VCAInfo expects; two swapped settings would not stand out.
    return VCAInfo{m_vcaAmplification,   m_activeTermination,   m_lnaInputClamp,    m_filterStatus,
                   m_lnaIntegratorEnable, m_pgaIntegratorEnable, m_hpfDigitalEnable, m_hpfDigitalValue};
}
