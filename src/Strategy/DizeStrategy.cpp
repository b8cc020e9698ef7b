#include "Strategy/DizeStrategy.h"

#include "Display/IDisplay.h"
#include "Display/IDisplayCollection.h"
#include "platform/PathString.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Motor counts of a full turn of 360 degrees.
constexpr int kSweepCounts = 8000;
// Counts per degree, as the motor's single-precision arithmetic has it.
constexpr float kCountsPerDegree = 200.0f / 9.0f;
constexpr int kDefaultFPV = 200;
constexpr int kPositionVelocity = 750;
constexpr int kReturnVelocity = 1000;
constexpr int kFrameReserve = 1536000;
constexpr int kBatch = 100;
constexpr auto kStopSettle = std::chrono::milliseconds(100);

constexpr wchar_t kNotConnected[] = L"Motor must be connected to acquire. Please reconnect and try again";
constexpr wchar_t kNotConnectedToPrepare[] = L"Motor must be connected to acquire. Please reconnect and try again \n";

enum Action {
    kMotorInc = 0,
    kMotorDec = 1,
    kHome = 2,
    kGoPosition = 3,
    kPrepare = 4,
    kAcquire = 5,
    kForceStop = 6,
    kDataType = 8,
    kReconnect = 9,
};

kvzLogger::kvzLogHelper info(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_INFO, 0);
}

// A folder and a file name with one native separator between them.
std::wstring joinPath(const std::wstring& folder, const wchar_t* name)
{
    std::wstring path = platform::toNativeSeparators(folder);
    if (path.empty() || path.back() != platform::kPathSeparator)
        path += platform::kPathSeparator;
    return path + name;
}

// A step of 0 would leave the frame pairing and the end of the sweep
// undefined; a step of 1 stores a frame for every count.
int atLeastOneCount(int step)
{
    return std::max(step, 1);
}

} // namespace

DizeStrategy::DizeStrategy(StrategyType type) : Strategy(type), m_driver(std::make_unique<CBreastscan>())
{
    IDisplayCollection::AddFrameListener(this);
    if (IsDizeProbe())
        m_driver->FindMotorPort();
}

DizeStrategy::~DizeStrategy()
{
    IDisplayCollection::RemoveFrameListener(this);
    m_driver.reset();
    m_writer.reset();
}

bool DizeStrategy::IsDizeProbe()
{
    const KvzProbe* probe = m_probe;
    return probe && probe->supportsDIZE();
}

void DizeStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    for (const char* id : {"Live", "Freeze", "BFocusCount", "BFocusCountAdjusted", "AutoFocPos1", "AutoFocPos2",
                           "AutoFocPos3", "AutoFocPos4", "AutoFocPos5", "AutoFocPos6", "AutoFocPos7", "AutoFocPos8",
                           "BLineDensity", "MotorFPV"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "MotorDegrees", VARTYPE_INTEGER, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "MotorCurrentPosition", VARTYPE_INTEGER, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "DizeDataType", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "RFDecimation", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Mode", VARTYPE_STRING, ACCESS_READ);
}

void DizeStrategy::Update(VariableChangeSet&, bool)
{
    m_freeze = GetIntVariable("Freeze", 0, m_freeze, nullptr, nullptr);
    m_live = GetIntVariable("Live", 0, m_live, nullptr, nullptr);
    m_mode = GetStringVariable("Mode", L"");
    m_focusCount = GetIntVariable("BFocusCount", 1, m_focusCount, nullptr, nullptr);
    m_focusCountAdjusted = GetIntVariable("BFocusCountAdjusted", 0, m_focusCountAdjusted, nullptr, nullptr);
    for (int i = 0; i < 8; ++i) {
        const std::string id = "AutoFocPos" + std::to_string(i + 1);
        m_autoFocusPositions[i] = GetIntVariable(id.c_str(), 1, m_autoFocusPositions[i], nullptr, nullptr);
    }
    m_lineDensity = GetIntVariable("BLineDensity", 128, m_lineDensity, nullptr, nullptr);
    m_rfDecimation = GetIntVariable("RFDecimation", 0, m_rfDecimation, nullptr, nullptr);
    m_accumulator = GetIntVariable("Accumulator", 0, m_accumulator, nullptr, nullptr);
    bool fpvChanged = false;
    m_motorFPV = GetIntVariable("MotorFPV", kDefaultFPV, m_motorFPV, &fpvChanged, nullptr);
    m_dataType = GetIntVariable("DizeDataType", 0, m_dataType, nullptr, nullptr);
    if (fpvChanged && m_motorFPV > 0)
        DizeSetFPV();
}

bool DizeStrategy::DoAction(int action, int32_t value)
{
    if (m_freeze != 0)
        return false;
    switch (action) {
    case kMotorInc:
        DizeIncDec(true);
        break;
    case kMotorDec:
        DizeIncDec(false);
        break;
    case kHome:
        DizeMoveMotorHome();
        break;
    case kGoPosition:
        if (value >= 0) {
            m_motorDegrees = value;
            UpdateVariable("MotorDegrees", static_cast<int>(value), nullptr);
        }
        DizeGoToPosition();
        break;
    case kPrepare:
        DizePrepareScan(value);
        break;
    case kAcquire:
        DizeAcquireVolume();
        break;
    case kForceStop:
        DizeForceStopAcquisition();
        break;
    case kDataType:
        DizeSetDataType(value);
        break;
    case kReconnect:
        ReconnectDizeMotorPort();
        break;
    default:
        break;
    }
    return false;
}

bool DizeStrategy::MotorReady(const wchar_t* refusal) const
{
    if (m_driver->IsMotorConnected())
        return true;
    info(__func__, __LINE__)(L"%s", refusal);
    return false;
}

void DizeStrategy::DizeIncDec(bool up)
{
    int target = 0;
    {
        std::lock_guard lock(m_sweepLock);
        if (m_acquiring || !m_driver || !MotorReady(kNotConnected))
            return;
        if (m_motorFPV <= 0)
            m_motorFPV = kDefaultFPV;
        m_positionStep = atLeastOneCount(static_cast<int>(static_cast<float>(kSweepCounts) / m_motorFPV));
        m_motorPosition = std::max(m_motorPosition + (up ? m_positionStep : -m_positionStep), 0);
        target = m_motorPosition;
        m_driver->MoveToPosition(target);
    }
    UpdateVariable("MotorCurrentPosition", target, nullptr);
}

void DizeStrategy::DizeMoveMotorHome()
{
    {
        std::lock_guard lock(m_sweepLock);
        if (m_acquiring || !m_driver || !m_driver->MoveMotorHome())
            return;
    }
    UpdateVariable("MotorHomed", 1, nullptr);
}

void DizeStrategy::DizeGoToPosition()
{
    {
        std::lock_guard lock(m_sweepLock);
        if (!IsDizeProbe() || m_acquiring || !m_driver)
            return;
    }
    // Commands come from one thread only: no sweep can start meanwhile, and
    // the frame path need not wait through the motor's settling.
    if (!MotorReady(kNotConnected))
        return;
    if (m_driver->IsMotorMoving()) {
        info(__func__, __LINE__)(L"Motor is currently moving. Stop it first! \n");
        m_driver->StopMotor();
        std::this_thread::sleep_for(kStopSettle);
    }
    if (m_driver->GetMotorVelocity() != kPositionVelocity)
        m_driver->SetMotorVelocity(kPositionVelocity);
    const int target = static_cast<int>(static_cast<float>(m_motorDegrees) * kCountsPerDegree);
    m_driver->MoveToPosition(target);
    std::lock_guard lock(m_sweepLock);
    m_motorPosition = target;
}

void DizeStrategy::DizePrepareScan(int framesPerSecond)
{
    if (!m_driver)
        return;
    m_saveFolder = m_volumeSavePath.str();
    std::lock_guard lock(m_sweepLock);
    // The earlier sweep's files are finished before the new ones are made,
    // which may be the same files.
    m_writer.reset();
    m_writer = std::make_unique<DizeVolumeWriter>(joinPath(m_saveFolder, L"volume.3dd"), kFrameReserve,
                                                  joinPath(m_saveFolder, L"volume.pos"), kBatch,
                                                  joinPath(m_saveFolder, L"volume.angle"), kBatch);
    if (m_motorFPV <= 0)
        m_motorFPV = kDefaultFPV;
    if (!MotorReady(kNotConnectedToPrepare))
        return;
    m_positionStep = atLeastOneCount(static_cast<int>(std::ceil(static_cast<float>(kSweepCounts) / m_motorFPV)));
    const float f = static_cast<float>(framesPerSecond);
    const float k = framesPerSecond > 6 ? f / 3.0f : framesPerSecond >= 2 ? f * 0.5f : 10.0f;
    m_scanVelocity = static_cast<int>(static_cast<float>(kSweepCounts) / (static_cast<float>(m_motorFPV) / k));
    info(__func__, __LINE__)(L"fps %d\n", framesPerSecond);
    info(__func__, __LINE__)(L"scan velocity %d\n", m_scanVelocity);
    m_driver->SetMotorVelocity(m_scanVelocity);
}

void DizeStrategy::DizeAcquireVolume()
{
    std::lock_guard lock(m_sweepLock);
    if (!m_driver || !m_driver->IsMotorConnected())
        return;
    m_frameCount = 0;
    m_driver->MoveToPosition(kSweepCounts);
    m_acquiring = true;
}

void DizeStrategy::DizeForceStopAcquisition()
{
    // Taken out under the lock, so a frame being pushed is in the files
    // before they are finished; finished here, outside it.
    std::unique_ptr<DizeVolumeWriter> stopped;
    std::lock_guard lock(m_sweepLock);
    if (m_driver) {
        m_driver->StopMotor();
        stopped = std::move(m_writer);
    }
    m_acquiring = false;
    m_frameCount = 0;
}

void DizeStrategy::DizeSetDataType(int type)
{
    m_dataType = type;
}

void DizeStrategy::DizeSetFPV()
{
    if (IsDizeProbe() && m_driver)
        m_driver->SetFPV(m_motorFPV);
}

void DizeStrategy::OnNewImageFrameArrive(IDisplay& display)
{
    if (!IsDizeProbe())
        return;
    int position = 0;
    if (m_driver) {
        position = m_driver->GetActualCurrentPosition();
        UpdateVariable("MotorCurrentPosition", position, nullptr);
        if (m_driver->IsMotorHomed())
            UpdateVariable("MotorHomed", 1, nullptr);
    }
    FrameOutcome outcome = AdvanceSweep(display, position);
    if (outcome.first) {
        UpdateVariable("AcqStart", 1, nullptr);
        UpdateVariable("AcqEnd", 0, nullptr);
    }
    if (outcome.complete)
        FinishSweep(outcome);
}

DizeStrategy::FrameOutcome DizeStrategy::AdvanceSweep(IDisplay& display, int position)
{
    FrameOutcome outcome;
    std::lock_guard lock(m_sweepLock);
    if (!m_acquiring) {
        m_motorPosition = position;
        return outcome;
    }
    outcome.first = m_frameCount == 0;
    m_motorPosition = position;
    if (position / m_positionStep >= m_frameCount)
        StoreFrame(display, position);
    if (m_frameCount == kSweepCounts / m_positionStep) {
        m_acquiring = false;
        m_frameCount = 0;
        outcome.complete = true;
        outcome.writer = std::move(m_writer);
    }
    return outcome;
}

// Called with the sweep lock held.
void DizeStrategy::StoreFrame(IDisplay& display, int position)
{
    ++m_frameCount;
    int frame = 0;
    const CDisplayData record = display.GetData(m_dataType != 0 ? udtRF : udtBPre, frame);
    if (!record.image || record.width <= 0 || record.height <= 0 || record.bitsPerSample < 8)
        return;
    const int angle = record.reservedCount == 0 ? 0 : frame % record.reservedCount;
    info(__func__, __LINE__)(L"frame %d actualpos %d height %d width %d ss %d angle %d", m_frameCount, position,
                             record.height, record.width, record.bitsPerSample, angle);
    if (!m_writer)
        return;
    const std::size_t bytes = static_cast<std::size_t>(record.bitsPerSample / 8) *
                              static_cast<std::size_t>(record.height) * static_cast<std::size_t>(record.width);
    m_writer->Push(record.image, bytes, position, angle);
}

void DizeStrategy::FinishSweep(FrameOutcome& outcome)
{
    outcome.writer.reset();
    UpdateVariable("AcqStart", 0, nullptr);
    UpdateVariable("AcqEnd", 1, nullptr);
    if (m_driver && m_driver->StopMotor()) {
        m_driver->SetMotorVelocity(kReturnVelocity);
        m_driver->MoveToPosition(0);
    }
}

void DizeStrategy::SetVolumeSavePath(CString path)
{
    m_volumeSavePath = std::move(path);
}

void DizeStrategy::SetVolumeDoneCallback(VolumeDoneCallback callback, void* context)
{
    m_volumeDoneCallback = callback;
    m_volumeDoneContext = context;
}

void DizeStrategy::AcquireVolumeDone(const std::wstring& text)
{
    if (m_volumeDoneCallback)
        m_volumeDoneCallback(text, m_volumeDoneContext);
}

bool DizeStrategy::ReconnectDizeMotorPort()
{
    return m_driver && m_driver->FindMotorPort();
}

boost::signals2::connection DizeStrategy::ListenToDizeMotorSignal(const CBreastscan::PortSignal::slot_type& slot)
{
    return m_driver ? m_driver->ListenToDizeMotorPortSignal(slot) : boost::signals2::connection();
}
