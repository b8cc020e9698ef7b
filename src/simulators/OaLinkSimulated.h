#pragma once

#include "platform/OaLink.h"
#include "platform/OaLinkRecords.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A simulated opto-acoustic controller: a thread of its own delivers the
// frames and status messages that a test queues, built from the controller's
// raw little-endian record bytes, to whatever callbacks are registered.
class COALinkSimulated : public COALink {
public:
    // The one simulated controller, which COALink::getInstance gives from
    // the first call on.
    static COALinkSimulated* instance();

    int setNewFrameCallback(FrameCallback callback, void* context) override;
    // Off the delivery thread, returns only once a status delivery through
    // the old registration has returned.
    int setStatusCallback(StatusCallback callback, void* context) override;
    int setColorTables(RGBQUAD* ox, RGBQUAD* hg) override;
    int setParams(const OAParams* params) override;
    // Sends the frame kept for this id (setReplayFrame) once more, with the
    // replay id set to context; -1 for an id without a kept frame.
    int replayFrame(uint64_t frameId, uint32_t context) override;

    // ---- Simulation controls ----

    enum Call { CallNewFrameCallback, CallStatusCallback, CallColorTables, CallParams, CallReplayFrame, CallKinds };

    // A frame as the controller sends it; length defaults to the pixel count.
    struct Frame {
        std::optional<int32_t> length;
        int32_t width = 0;
        int32_t height = 0;
        int32_t bitsPerPixel = 8;
        uint16_t flags = 0;
        int64_t frameId = 0;
        int32_t replayId = -1;
        float energyShort = 0;
        float energyLong = 0;
        float temperature = 0;
        float frameRate = 0;
        int16_t tag = 0;
        std::vector<uint8_t> pixels;
    };

    struct SystemInfo {
        float energyShort = 0;
        float energyLong = 0;
        float temperature = 0;
        float waterFlow = 0;
        uint32_t pulsesShort = 0;
        uint32_t pulsesLong = 0;
        uint16_t switches = 0;
        float gain = 0;
        float attenuatorShort = 0;
        float attenuatorLong = 0;
        std::string laserState;   // at most 23 characters are sent
    };

    // Forgets registrations, results, counts and recorded values; waits
    // for the deliveries under way first.
    void resetSimulation();
    // What calls of this kind return from now on.
    void setResult(Call call, int result);
    int callCount(Call call) const;

    FrameCallback frameCallback() const;
    void* frameContext() const;
    std::array<RGBQUAD*, 2> colorTables() const; // {OX, HG}
    std::vector<uint8_t> lastParamBytes() const;   // the 98 bytes last sent

    void sendFrame(const Frame& frame);
    // The frame replayFrame sends for its id; its replay id is replaced.
    void setReplayFrame(const Frame& frame);
    // A silent controller counts replay requests but sends nothing.
    void setReplaySilent(bool silent);
    // Ids of the replay requests since the last reset, in order.
    std::vector<uint64_t> replayRequests() const;
    void sendStatus(oaStatusMsg kind);
    void sendStatusText(oaStatusMsg kind, const std::string& text);
    void sendSystemInfo(const SystemInfo& info);
    // Returns once everything queued has been delivered.
    void waitIdle();

    // The record bytes of a frame or a system information block as the
    // controller lays them out.
    static std::vector<uint8_t> imageInfoBytes(const Frame& frame);
    static std::vector<uint8_t> systemInfoBytes(const SystemInfo& info);

    COALinkSimulated(const COALinkSimulated&) = delete;
    COALinkSimulated& operator=(const COALinkSimulated&) = delete;
    ~COALinkSimulated() override;

private:
    COALinkSimulated();

    struct Delivery {
        bool isFrame = false;
        std::vector<uint8_t> record;   // frame: 66 image bytes
        std::vector<uint8_t> pixels;   // frame pixels
        oaStatusMsg kind = OA_STATUS_UNDEFINED;
        std::optional<std::vector<char>> data;  // status data
    };

    void enqueue(Delivery delivery);
    void run();
    void deliver(Delivery& delivery);
    int record(Call call);
    template <typename Callback>
    int registerCallback(Call call, Callback& slot, void*& slotContext, Callback callback, void* context);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Delivery> m_queue;
    bool m_delivering = false;
    // A status callback runs on the delivery thread.
    bool m_statusDelivering = false;
    bool m_stop = false;

    FrameCallback m_frameCallback = nullptr;
    void* m_frameContext = nullptr;
    StatusCallback m_statusCallback = nullptr;
    void* m_statusContext = nullptr;
    RGBQUAD* m_ox = nullptr;
    RGBQUAD* m_hg = nullptr;
    std::vector<uint8_t> m_params;
    std::map<int64_t, Frame> m_replayFrames;
    std::vector<uint64_t> m_replayRequests;
    bool m_replaySilent = false;
    std::array<int, CallKinds> m_results{};
    std::array<int, CallKinds> m_counts{};

    std::thread m_thread;
};
