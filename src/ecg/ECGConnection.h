#pragma once

#include "ecg/ECGSamplingInfo.h"
#include "foundation/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <string>

enum ecgVersion : int32_t {
    ECG_VERSION_SERIAL = 2,
    ECG_VERSION_USB = 3,
    ECG_VERSION_MOUSE_MONITOR = 4,
};

// 0 to 2 from the callers; the small-animal monitor also knows 3 and 4.
// Each source maps the level itself.
enum ecgGainLevel : int32_t {
    ECG_GAIN_0 = 0,
    ECG_GAIN_1 = 1,
    ECG_GAIN_2 = 2,
    ECG_GAIN_3 = 3,
    ECG_GAIN_4 = 4,
};

enum ecgLead : int32_t {
    ECG_LEAD_0 = 0,
    ECG_LEAD_1 = 1,
    ECG_LEAD_2 = 2,
    ECG_LEAD_3 = 3,
};

enum ecgFilterType : int32_t {
    ECG_FILTER_NONE = 0,
    ECG_FILTER_HAMMING = 1,
    ECG_FILTER_BLACKMAN = 2,
    ECG_FILTER_MOVING_AVERAGE = 3,
};

// What a message callback is told, with the value that goes with it.
enum ecgInformation : int32_t {
    ECG_INFO_SIGNAL_ERROR = 0,
    ECG_INFO_HEART_RATE = 2,   // the heart rate
    ECG_INFO_ARRHYTHMIA = 4,   // 16-bit report
    ECG_INFO_LEAD_ERROR = 5,   // some electrodes have no contact
    ECG_INFO_CONTACT_OK = 6,   // every electrode has contact
    ECG_INFO_CABLE_ERROR = 7,  // no electrode has contact
    ECG_INFO_GAIN_LEAD = 9,    // gain * 65536 + lead
    ECG_INFO_MODULE_INFO = 10, // the module's information byte
    ECG_INFO_R_WAVE = 11,
};

// The samples belong to the caller of the callback and live only during the call.
using ecgWaveformCallback = void (*)(unsigned char* samples, uint32_t count);
using ecgMessageCallback = void (*)(ecgInformation kind, int32_t value);

// The one door to an ECG source: the USB module, the serial module or the
// small-animal monitor. One connection serves the whole process; a
// background thread probes for a source and publishes it in m_instance.
class CECGConnection {
public:
    // The connection found by the probe, or null.
    static std::atomic<CECGConnection*> m_instance;
    // Handle of the probing thread (platform::startThread), 0 while none runs.
    static std::atomic<unsigned long> m_connectThread;

    // Starts a probe unless one runs; returns at once.
    static void CreateConnection();
    // A source of the version, not connected; null for an unknown version.
    static CECGConnection* CreateInstance(ecgVersion version);
    // Stops and waits for a running probe, then deletes the connection.
    static void DestroyConnection();
    static void DestroyInstance(CECGConnection*& connection);
    static CECGConnection* GetInstance();

    CECGConnection();
    virtual ~CECGConnection();
    CECGConnection(const CECGConnection&) = delete;
    CECGConnection& operator=(const CECGConnection&) = delete;

    virtual bool Start() = 0;
    virtual std::wstring GetPartNumber() = 0;
    // port -1 searches every candidate.
    virtual bool Connect(int port) = 0;
    virtual bool IsConnected() = 0;
    virtual int GetVersion() = 0;
    virtual bool StartStreaming() = 0;
    virtual bool StopStreaming() = 0;
    virtual bool StartContactMeasurement() = 0;
    virtual bool StopContactMeasurement() = 0;
    virtual bool IsStreaming() = 0;
    virtual bool SetSampleRateCode(int code) = 0;
    virtual int GetSampleRateCode() = 0;
    virtual int GetSampleRate() = 0;
    virtual int ReadData(unsigned char* buffer, int length) = 0;
    virtual bool ApplyGainLead(ecgGainLevel gain, ecgLead lead) = 0;

    // Both wait until a delivery in progress has ended; null removes the callback.
    // A callback must not call them on its own connection.
    void SetWaveformCallback(ecgWaveformCallback callback);
    void SetMessageCallback(ecgMessageCallback callback);

    // The values stay stored when the source refuses them.
    bool SetGainLead(ecgGainLevel gain, ecgLead lead);
    bool SetGain(ecgGainLevel gain);
    bool SetLead(ecgLead lead);
    ecgGainLevel GetGain() const { return m_gain; }
    ecgLead GetLead() const { return m_lead; }

    void SetFilterType(ecgFilterType type) { m_filterType = type; }
    ecgFilterType GetFilterType() const { return m_filterType; }

    int GetMaxValue() const;
    // Raw bytes of the source; 0 while it is not connected or streams.
    int ReadRawData(unsigned char* buffer, int length);

    CECGSamplingInfo GetECGSamplingInfo() const;
    bool SetECGSamplingInfo(int cinePeriod);
    bool SetECGSamplingInfo(int hwPeriod, int finalPeriod, int cinePeriod);

protected:
    // Both deliver under m_lock and only when the callback is installed.
    void DeliverWaveform(unsigned char* samples, uint32_t count);
    void DeliverMessage(ecgInformation kind, int32_t value);
    bool HasCallbacks() const;
    // Set while DestroyConnection stops a probe; long searches check it
    // between their candidates.
    static bool ProbeCancelled();

    ecgWaveformCallback m_waveformCallback = nullptr;
    ecgMessageCallback m_messageCallback = nullptr;
    std::atomic<ecgFilterType> m_filterType{ECG_FILTER_NONE};
    CriticalSection m_lock;
    std::atomic<ecgGainLevel> m_gain{ECG_GAIN_2};
    std::atomic<ecgLead> m_lead{ECG_LEAD_2};
    CECGSamplingInfo m_samplingInfo;

private:
    static void ConnectThread(void* unused);
    static CECGConnection* CreateInstance();
};
