#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class KvzProbe;
class DynamicReceptionFunction;

// How FocusTable::add computes a focus.
enum focusType : int32_t {
    ftDynamic = 0,
    ftCW = 1,
    ftNoFocus = 2,
    ftMuxOnly = 3,
    ftMuxSelect = 4,
};

// One receive focus: the multiplexer mapping of the probe's elements to the
// receive channels and the packed per-channel record the hardware follows to
// focus the received line dynamically. Lengths in micrometres, angles in
// thousandths of a degree, times in 40 MHz samples.
class Focus {
public:
    struct focusInfo {
        focusInfo();

        uint32_t index = 0;
        double centreElement = 0.0;
        int32_t focusDistance = 0;
        int32_t steeringAngle = 0;
        int32_t halfApt = 0;
        int32_t synthAperture = 0;
        int32_t vsound = 1540;
        int32_t numChannels = 0;
        int32_t compound = 0;
        int32_t weightType = 1;
        int32_t fNumber = 20;
        int32_t auxValue = 0;
        std::array<uint8_t, 512> elementMask;
        std::array<uint8_t, 64> customWindow;
        uint8_t useCustomWindow = 0;
        DynamicReceptionFunction* receptionFunction = nullptr; // borrowed
        int32_t windowThresh = 0;
        int32_t winIDFlag = 0;
        std::vector<double> window;
    };

    static constexpr int kSlots = 128;
    static constexpr int kRowWords = 88;
    static constexpr int kRecordWords = 2048;
    static constexpr int kChannels = 64;

    explicit Focus(const KvzProbe* probe);
    Focus(Focus&& other) noexcept = default;
    Focus& operator=(Focus&& other) noexcept = default;
    ~Focus();

    void create(focusInfo* info);
    void createCW(focusInfo* info);
    void createMUXOnly(focusInfo* info);
    void createMUXOnly(focusInfo* info, int selection);
    void createNoFocus(focusInfo* info);

    // The half aperture in elements at which depth reaches the f-number,
    // 4 to 32; the default when the f-number is 0.
    static int calculateHalfApertureSize(int fNumber, int pitch, int depth, int defaultHalfAperture);

    int getSize() const { return m_data->m_size; }
    int getFocusSize() const { return m_data->m_size; }
    int getLoadFiFoValue() const { return m_data->m_loadFifoValue; }
    int getTimeTillCenterAperture() const { return m_data->m_timeTillCenterAperture; }
    const int32_t* getApodizationCoefs() const { return m_data->m_apodizationCoefs.data(); }
    const int32_t* getMuxId() const { return m_data->m_muxId.data(); }
    const int32_t* getMuxSelection() const { return m_data->m_muxSelection.data(); }
    const int32_t* getElementId() const { return m_data->m_elementId.data(); }
    const uint32_t* getWeightData() const { return m_data->m_weightData.data(); }
    const uint32_t* getDelayData() const { return m_data->m_delayData.data(); }
    const uint32_t* getFineDelayData(int row) const { return m_data->m_delayData.data() + kRowWords * row; }
    const focusInfo& getFocusInfo() const { return m_data->m_info; }

private:
    struct FocusData {
        explicit FocusData(const KvzProbe* probe);

        int32_t m_size = 0;
        int32_t m_loadFifoValue = 0;
        int32_t m_timeTillCenterAperture = 0;
        std::array<int32_t, kSlots> m_apodizationCoefs{};
        std::array<int32_t, kSlots> m_muxId{};
        std::array<int32_t, kSlots> m_muxSelection{};
        std::array<int32_t, kSlots> m_elementId{};
        std::array<uint32_t, kRecordWords> m_delayData{};
        std::array<uint32_t, kRecordWords> m_weightData{};
        const KvzProbe* m_probe;
        focusInfo m_info;
    };

    // The values of one channel in the record, in their hardware units.
    struct ChannelValues {
        int64_t startDepth = 0;
        int64_t startDelay = 0;
        std::array<int64_t, 5> slopes{};
        int64_t focusDelay = 0;
        int64_t weight = 0;
    };

    int channelSlots(const focusInfo& info) const;
    int firstElement(const focusInfo& info, int slot) const;
    void mapMultiplexer(const focusInfo& info);
    void clearRecord();
    // The channel that receives aperture position j; -1 for none.
    int apertureChannel(const focusInfo& info, int centre, int j) const;
    void pack(const std::array<ChannelValues, kChannels>& channels);

    std::unique_ptr<FocusData> m_data;
};
