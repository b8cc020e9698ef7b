/*
 * Runs the process-wide tracker session: a thread of its own opens the tracker, starts or stops
 * tracking as the resume event asks, and polls the sensors once per period. A cycle stores the
 * probe and needle records in their rings, feeds them with the fiducial samples to the transform
 * and then calls the update listener. Other threads steer the loop through the event, atomics and
 * locks. Closing must set the quit flag before the event and join last.
 */
#include "gps/GPS.h"

#include "foundation/CriticalSectionLock.h"
#include "gps/FiducialFactory.h"
#include "gps/IFiducial.h"
#include "gps/LocatorFactory.h"
#include "sysutil/kvzLogger.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>

namespace kvz::gps {

namespace {

constexpr int kNotOpen = platform::TrackerLibrary::kNotOpen;
// Cycles in a row without a listener after which the thread pauses itself.
constexpr int kIdleCycles = 200;

kvzLogger::kvzLogHelper logAt(kvzLogger::LogType level, const char* function, int line)
{
    return kvzLogger::kvzLogHelper(__FILE__, function, line, level, 0);
}

std::mutex& instanceLock()
{
    static std::mutex lock;
    return lock;
}

// The session's thread must not outlive the library: a session still open
// when the library unloads is closed then. Made with the first session, so
// that it goes before the statics the closing uses.
struct CloseAtUnload {
    ~CloseAtUnload() { Dll::destroy(); }
};

} // namespace

Dll* Dll::_gpsdll = nullptr;

Dll::Dll() : m_library(platform::TrackerLibrary::installed())
{
    m_fiducialPorts.reserve(3);
    m_probeRing.records = std::make_unique<Record[]>(kRingSize);
    m_needleRing.records = std::make_unique<Record[]>(kRingSize);
}

Dll* Dll::getInstance(bool initialize)
{
    std::mutex& lock = instanceLock();
    // The mutex is fetched before this object is built, and statics are destroyed in reverse
    // order, so destroy() still finds the mutex alive at unload.
    static CloseAtUnload closeAtUnload;
    std::lock_guard<std::mutex> guard(lock);
    if (!_gpsdll) {
        _gpsdll = new Dll();
        _gpsdll->m_initializeOnCreate = initialize;
        if (initialize)
            _gpsdll->initialize();
    }
    return _gpsdll;
}

void Dll::destroy()
{
    Dll* session = nullptr;
    {
        std::lock_guard<std::mutex> guard(instanceLock());
        session = _gpsdll;
        _gpsdll = nullptr;
    }
    // Deleting joins the tracking thread, so it happens outside the lock: a callback on that
    // thread that calls getInstance would otherwise wait for the lock while the join waits for the
    // callback.
    delete session;
}

Dll::~Dll()
{
    StopTracking();
    m_quit = true;
    LocatorFactory::DestroyLocator();
    FiducialFactory::DestroyFiducial();
    if (IsThreadAlive()) {
        logAt(kvzLogger::LOG_INFO, "Dll::~Dll", __LINE__)(L"Destroying the TovixGPS thread...");
        // The quit flag is already up, so a paused thread wakes, skips StartTracking and leaves
        // its loop; without this the join would not return.
        m_resume.set();
        m_thread.join();
    }
}

bool Dll::initialize()
{
    // Assigning over a joinable std::thread ends the process, so a second call starts nothing and
    // answers false.
    if (IsThreadAlive())
        return false;
    logAt(kvzLogger::LOG_INFO, "Dll::initialize", __LINE__)(L"Attempting to create thread");
    try {
        m_thread = std::thread(&Dll::InvokeTrackingThread, this);
        logAt(kvzLogger::LOG_INFO, "Dll::initialize", __LINE__)(
            L"CreateThread success 0x%x", static_cast<unsigned>(std::hash<std::thread::id>{}(m_thread.get_id())));
    } catch (const std::system_error&) {
        logAt(kvzLogger::LOG_ERROR, "Dll::initialize", __LINE__)(L"CreateThread failed");
    }
    return true;
}

void Dll::InitGPS()
{
    if (_gpsdll && !_gpsdll->m_initializeOnCreate)
        _gpsdll->initialize();
}

void Dll::InvokeTrackingThread(void* session)
{
    static_cast<Dll*>(session)->TrackingThread();
}

void Dll::TrackingThread()
{
    int idle = 0;
    while (!m_quit) {
        if (GetNeedleInfo() == kNotOpen)
            OpenTracker();
        // A wait of 0 only looks at the event. When it is not set, tracking is stopped before the
        // open-ended wait and started again after it, so the transmitter is not left selected
        // during a pause.
        if (!m_resume.wait(0)) {
            StopTracking();
            m_resume.wait(-1);
            if (!m_quit)
                StartTracking();
        } else if (!m_tracking && !m_quit) {
            StartTracking();
        }
        if (UpdateListeners()) {
            idle = 0;
        } else if (++idle > kIdleCycles) {
            // The 201st cycle in a row without a listener clears the event, so the next cycle
            // pauses; at the default 25 ms period that is about five seconds. StartGPS sets it
            // again.
            m_resume.reset();
            idle = 0;
        }
        const auto pause = static_cast<long long>(m_period.load());
        if (pause > 0 && !m_quit)
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    logAt(kvzLogger::LOG_INFO, "Dll::TrackingThread", __LINE__)(L"Closing BIRD System...");
    {
        CriticalSectionLock device(m_csDevice);
        m_library->CloseBIRDSystem();
    }
    logAt(kvzLogger::LOG_INFO, "Dll::TrackingThread", __LINE__)(L"Exiting TovixGPS Tracking Thread.");
}

void Dll::OpenTracker()
{
    // Listeners are called once with the starting flag up and once when the result is known, both
    // times outside the device lock.
    m_starting = true;
    UpdateListeners();
    logAt(kvzLogger::LOG_INFO, "Dll::TrackingThread", __LINE__)(L"Calling InitializeBIRDSystem()...");
    int result = 0;
    {
        CriticalSectionLock device(m_csDevice);
        result = m_library->InitializeBIRDSystem();
    }
    m_starting = false;
    if (result != 0) {
        m_available = false;
        errorHandler(result);
    } else {
        m_available = true;
        logAt(kvzLogger::LOG_INFO, "Dll::TrackingThread", __LINE__)(L"InitializeBIRDSystem() success");
    }
    UpdateListeners();
}

void Dll::StartGPS()
{
    if (m_quit)
        return;
    m_resume.set();
    logAt(kvzLogger::LOG_INFO, "Dll::StartGPS", __LINE__)(L"ResumeGPSThread (SetEvent)");
}

void Dll::StopGPS()
{
    if (m_quit)
        return;
    m_resume.reset();
    logAt(kvzLogger::LOG_INFO, "Dll::StopGPS", __LINE__)(L"SuspendGPSThread (ResetEvent)");
}

Dll::UpdateCallback Dll::SetUpdateCallback(UpdateCallback callback)
{
    // A caller on another thread waits here until a running callback returns, so afterwards the
    // previous callback is no longer in use.
    CriticalSectionLock listener(m_csListener);
    const UpdateCallback previous = m_updateCallback;
    m_updateCallback = callback;
    return previous;
}

bool Dll::UpdateListeners()
{
    CriticalSectionLock listener(m_csListener);
    if (!m_updateCallback)
        return false;
    m_updateCallback();
    return true;
}

void Dll::SetNotifyCallback(NotifyCallback callback, void* user)
{
    CriticalSectionLock data(m_csData);
    m_notifyCallback = callback;
    m_notifyUser = user;
}

void Dll::SetSensorConfig(SensorPort probe, SensorPort needle, const std::vector<SensorPort>& fiducials)
{
    CriticalSectionLock data(m_csData);
    m_probePort = probe;
    m_needlePort = needle;
    m_fiducialPorts = fiducials;
}

int Dll::ReadRecord(uint16_t sensor, Record& record)
{
    CriticalSectionLock device(m_csDevice);
    return m_library->GetAsynchronousRecord(sensor, &record, kRecordSize);
}

// Returns 0 once the probe was read, kNotOpen without a probe port, or else the library's code.
// Only the probe is essential: a failed needle read passes null to the transform, and a failed
// fiducial read gives the arrangement no new record for that sensor. The data lock keeps ports and
// transform unchanged in mid-cycle.
int Dll::GetNeedleInfo()
{
    CriticalSectionLock data(m_csData);
    const int32_t probePort = m_probePort;
    if (probePort < 0)
        return kNotOpen;
    Record probe{};
    if (const int result = ReadRecord(static_cast<uint16_t>(probePort), probe); result != 0)
        return result;
    Store(m_probeRing, probe, udtGPS1);

    Record needle{};
    bool needlePresent = false;
    const int32_t needlePort = m_needlePort;
    if (needlePort >= 0 && ReadRecord(static_cast<uint16_t>(needlePort), needle) == 0) {
        needlePresent = true;
        Store(m_needleRing, needle, udtGPS2);
    }

    const std::shared_ptr<IFiducial> fiducial =
        FiducialFactory::GetFiducial(static_cast<int>(m_fiducialPorts.size()));
    if (fiducial) {
        // The index is the position in the port list, not the port number, so a SensorNone entry
        // keeps its place and later sensors are not renumbered.
        for (size_t i = 0; i < m_fiducialPorts.size(); ++i) {
            Record sample{};
            if (m_fiducialPorts[i] != SensorNone && ReadRecord(static_cast<uint16_t>(m_fiducialPorts[i]), sample) == 0)
                fiducial->SetSensorRecord(static_cast<int>(i), sample);
        }
    }
    m_transform.GetNeedleInfo(probe, needlePresent ? &needle : nullptr, fiducial.get());
    return 0;
}

// The caller holds the data lock, and the notify callback runs under it. It gets the slot itself,
// which is overwritten after kRingSize further records, about 42 minutes at 25 ms each. Writing
// slot 99999 sets wrapped and returns the index to 0.
void Dll::Store(Ring& ring, const Record& record, uData type)
{
    Record& slot = ring.records[static_cast<size_t>(ring.index)];
    slot = record;
    if (m_notifyCallback)
        m_notifyCallback(m_notifyUser, &slot, ring.index, type, kRecordSize);
    if (++ring.index >= kRingSize) {
        ring.wrapped = true;
        ring.index = 0;
    }
}

XVector3by1 Dll::GetSensorPosition(SensorPort port, SensorPort kind)
{
    Record record{};
    if (const int result = ReadRecord(static_cast<uint16_t>(port), record); result != 0) {
        errorHandler(result);
        return XVector3by1();
    }
    if (kind == Sensor0 || kind == Sensor1)
        m_probeSamples.push_back(record);
    else if (kind == Sensor2 || kind == Sensor3)
        m_needleSamples.push_back(record);
    return XVector3by1(record.x, record.y, record.z);
}

int Dll::GetSensorSN(SensorPort port)
{
    if (port < 0)
        return 0;
    platform::TrackerSensorConfiguration configuration{};
    int result = 0;
    {
        CriticalSectionLock device(m_csDevice);
        result = m_library->GetSensorConfiguration(static_cast<uint16_t>(port), configuration);
    }
    errorHandler(result);
    return result == 0 ? static_cast<int>(configuration.serialNumber) : 0;
}

void Dll::SetDataRate(double rate)
{
    if (rate > 0)
        m_period = 1000.0 / rate;
}

// The division keeps whole milliseconds: 30 becomes a period of 33, which GetRawDataRate reads
// back as 30, while 300 becomes 3 and reads back as 333. Above 1000 the period is 0 and the thread
// does not sleep between cycles.
void Dll::SetGPSDataRate(int rate)
{
    if (rate > 0)
        m_period = 1000 / rate;
}

int Dll::GetRawDataRate() const
{
    const double period = m_period;
    // A period below 1/INT_MAX ms (a rate above 1000 set as an integer) has
    // no integer rate: the largest one stands for it.
    const double rate = period > 0 ? 1000.0 / period : static_cast<double>(INT_MAX);
    return rate >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rate);
}

const Dll::Ring* Dll::RingOf(uData type) const
{
    if (type == udtGPS1)
        return &m_probeRing;
    if (type == udtGPS2)
        return &m_needleRing;
    return nullptr;
}

int Dll::GetRawDataCount(uData type) const
{
    CriticalSectionLock data(m_csData);
    const Ring* ring = RingOf(type);
    if (!ring)
        return 0;
    return ring->wrapped ? kRingSize : ring->index;
}

// Frame 0 is the oldest record kept: once wrapped, with the index at 5, frame 0 is slot 5 and
// frame 99999 is slot 4. A frame of kRingSize or more gets the slot that is written next.
void* Dll::GetRawDataFrame(uData type, int frame)
{
    CriticalSectionLock data(m_csData);
    const Ring* ring = RingOf(type);
    if (!ring || frame < 0)
        return nullptr;
    int slot = ring->index;
    if (frame < kRingSize)
        slot = ring->wrapped ? (ring->index + frame) % kRingSize : frame;
    return &ring->records[static_cast<size_t>(slot)];
}

Params Dll::getGpsParams() const
{
    CriticalSectionLock data(m_csData);
    return m_transform.getGpsParams();
}

int Dll::InitMemory(int probeCount, int needleCount, int needleTestCount, int probeTestCount)
{
    m_probeCount = probeCount;
    m_needleCount = needleCount;
    m_needleTestCount = needleTestCount;
    m_probeTestCount = probeTestCount;
    return 1;
}

void Dll::errorHandler(int code)
{
    // Success returns at once, so callers can pass a result without testing it first.
    if (code == 0)
        return;
    char text[1024] = {};
    {
        CriticalSectionLock device(m_csDevice);
        m_library->GetErrorText(code, text, static_cast<int>(sizeof(text)), 0);
    }
    text[sizeof(text) - 1] = '\0';
    logAt(kvzLogger::LOG_ERROR, "Dll::errorHandler", __LINE__)(L"%S", text);
}

} // namespace kvz::gps
