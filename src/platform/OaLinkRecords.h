#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The records that cross the border to the opto-acoustic controller. The
// controller, the opto-acoustic manager, the display, the image processing
// chain and the zones all compile these one declarations, so the layouts
// below are the controller's: 2-byte packing, little-endian.

typedef unsigned char uchar;

// One colour table entry: blue, green, red and the reserved byte, which the
// opto-acoustic tables use as alpha.
struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

// Content flags of an image record.
enum oaImageFlags : uint16_t {
    OA_IMAGE_GREY = 0x0001,      // with OA_IMAGE_SHORT_WAVE or OA_IMAGE_LONG_WAVE
    OA_IMAGE_OXYGENATION = 0x0004,
    OA_IMAGE_HAEMOGLOBIN = 0x0008,
    OA_IMAGE_COMBINED = 0x0010,
    OA_IMAGE_SHORT_WAVE = 0x0100,
    OA_IMAGE_LONG_WAVE = 0x0200,
    OA_IMAGE_ALPHA = 0x0400,     // alpha channel; OA_IMAGE_HAEMOGLOBIN picks the total table
};

enum oaStatusMsg : int32_t {
    OA_STATUS_UNDEFINED = 0,
    OA_STATUS_INITIALIZING = 16,
    OA_STATUS_CONNECTED = 32,
    OA_STATUS_RUNNING = 48,
    OA_STATUS_STOPPED = 64,
    OA_STATUS_DISCONNECTED = 80,
    OA_STATUS_STATE_TEXT = 96,
    OA_STATUS_TRIGGER = 112,        // text "0", "1" or "2"
    OA_STATUS_LASER_TEXT = 128,
    OA_STATUS_LASER_SYSINFO = 144,  // data is an oaSystemInfo
    OA_STATUS_ERROR = 0x8000,
};

#pragma pack(push, 2)

struct oaImageInfo {
    int32_t header = 0;
    int32_t length = 0;      // pixel bytes
    int32_t width = 0;       // width and height both negative: always a live frame
    int32_t height = 0;
    uint8_t reserved16[8] = {};
    int32_t bitsPerPixel = 0;
    uint16_t flags = OA_IMAGE_GREY;
    int64_t frameId = 0;
    int32_t replayId = 0;    // -1 for a live frame
    float energyShort = 0;   // mJ
    float energyLong = 0;    // mJ
    float temperature = 0;
    uint8_t reserved54[4] = {};
    float frameRate = 0;     // laser frames per second
    uint8_t reserved62[2] = {};
    int16_t tag = 0;         // passed on untouched
};

struct OAParams {
    int32_t setting = 0;
    char probeName[48] = {};
    int32_t settings[10] = {};
    int16_t shortSetting = 0;
    int32_t lastSetting = 0;
};

struct OAMsg {
    int32_t first = 0;
    int32_t second = 0;
};

struct OAPacketHeader {
    int32_t first = 0;
    int32_t second = 0;
};

struct oaSystemInfo {
    int32_t header;
    float energyShort;
    float energyLong;
    float temperature;
    float waterFlow;
    uint32_t pulsesShort;
    uint32_t pulsesLong;
    uint16_t switches;       // bits 0-1 interlocks, 2 flow, 3 thermal, 4 shutter, 5/6 pedal NO/NC, 7 level
    float gain;
    float attenuatorShort;
    float attenuatorLong;
    char laserState[24];
    uint8_t reserved66[78];
};

#pragma pack(pop)

// Frame description and pixels the controller lends for one callback. The
// pointer sits at its natural alignment after the 66 packed bytes.
struct oaFrameData {
    oaImageInfo info;
    uchar* bits = nullptr;   // not owned

    oaFrameData() = default;
    oaFrameData(const oaImageInfo* imageInfo, uchar* pixels);
    bool hasBits() const { return bits != nullptr; }
};

// A frame kept beyond the callback: the record and its own pixel copy.
struct OAData {
    oaImageInfo info;
    std::unique_ptr<uchar[]> bits;

    // A record whose length is not positive, or that comes without pixels,
    // gives an empty copy with length 0.
    OAData(const oaImageInfo& imageInfo, const uchar* pixels);
    OAData(const OAData& other);
    OAData(OAData&& other) noexcept;
    OAData& operator=(const OAData& other);
    OAData& operator=(OAData&& other) noexcept;
    ~OAData();
};

static_assert(sizeof(oaImageInfo) == 66);
static_assert(offsetof(oaImageInfo, length) == 4);
static_assert(offsetof(oaImageInfo, width) == 8);
static_assert(offsetof(oaImageInfo, height) == 12);
static_assert(offsetof(oaImageInfo, bitsPerPixel) == 24);
static_assert(offsetof(oaImageInfo, flags) == 28);
static_assert(offsetof(oaImageInfo, frameId) == 30);
static_assert(offsetof(oaImageInfo, replayId) == 38);
static_assert(offsetof(oaImageInfo, energyShort) == 42);
static_assert(offsetof(oaImageInfo, energyLong) == 46);
static_assert(offsetof(oaImageInfo, temperature) == 50);
static_assert(offsetof(oaImageInfo, frameRate) == 58);
static_assert(offsetof(oaImageInfo, tag) == 64);

static_assert(sizeof(OAParams) == 98);
static_assert(offsetof(OAParams, probeName) == 4);
static_assert(offsetof(OAParams, settings) == 52);
static_assert(offsetof(OAParams, shortSetting) == 92);
static_assert(offsetof(OAParams, lastSetting) == 94);

static_assert(sizeof(OAMsg) == 8);
static_assert(sizeof(OAPacketHeader) == 8);

static_assert(sizeof(oaSystemInfo) == 144);
static_assert(offsetof(oaSystemInfo, energyShort) == 4);
static_assert(offsetof(oaSystemInfo, waterFlow) == 16);
static_assert(offsetof(oaSystemInfo, pulsesShort) == 20);
static_assert(offsetof(oaSystemInfo, pulsesLong) == 24);
static_assert(offsetof(oaSystemInfo, switches) == 28);
static_assert(offsetof(oaSystemInfo, gain) == 30);
static_assert(offsetof(oaSystemInfo, attenuatorShort) == 34);
static_assert(offsetof(oaSystemInfo, attenuatorLong) == 38);
static_assert(offsetof(oaSystemInfo, laserState) == 42);
