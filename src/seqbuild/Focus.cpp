/*
 * Turns a focus description into per-channel settings: the probe element and multiplexer bank of
 * each slot, and a packed record of delays, slopes and weights. Every create call maps the
 * elements first; create then takes the delay model's segments for 64 aperture positions, converts
 * them to fixed point, shifts the delays to be non-negative and packs the result. Results stay in
 * m_data with a copy of the info that produced them, and a later call overwrites them.
 * createMUXOnly leaves the packed record as it was.
 */
#include "seqbuild/Focus.h"

#include "seqbuild/FocusDelayModel.h"
#include "seqbuild/FocusWindows.h"
#include "sysutil/KvzProbe.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kApertureSize = 64;
// The 23-bit ceiling lets a slope fit its 12 digits (24 bits), and a delay shifted right by 8 is
// at most 32767, within its 8 digits.
constexpr int64_t kMaxValue = 0x7FFFFF;
// Clears 18 bits: with 15 fraction bits that is a step of 8. On negative values it rounds
// downwards, so -100000 becomes -262144.
constexpr int64_t kAlignMask = ~int64_t{0x3FFFF};

constexpr std::array<int32_t, 64> kApodizationPreset = {
    0,  0,  0,  0,  0,  0,  0,  4,  4,  4,  4,  10, 10, 10, 14, 14, 14, 18, 18, 18, 22, 22,
    22, 22, 28, 28, 28, 28, 28, 28, 32, 32, 32, 32, 28, 28, 28, 28, 28, 28, 22, 22, 22, 22,
    18, 18, 18, 14, 14, 14, 10, 10, 10, 4,  4,  4,  4,  0,  0,  0,  0,  0,  0,  0};

// Fields of the packed record: first column and number of 2-bit digits.
struct Field {
    int column;
    int digits;
};
constexpr Field kStartDepth{0, 8};
constexpr Field kStartDelay{8, 8};
constexpr std::array<Field, 5> kSlopes = {Field{16, 12}, Field{28, 12}, Field{40, 12}, Field{52, 12}, Field{64, 12}};
constexpr Field kFocusDelay{76, 8};
constexpr Field kWeight{84, 4};

// A fixed-point value of the record; out-of-range results (a degenerate
// segment) saturate instead of overflowing.
int64_t fixedPoint(double value)
{
    if (!std::isfinite(value))
        return 0;
    return std::llround(std::clamp(value, -1e15, 1e15));
}

int wholePart(double value)
{
    // The clamp comes before the cast because converting a double outside int's range is
    // undefined.
    return static_cast<int>(std::clamp(std::trunc(value), -1e9, 1e9));
}

} // namespace

Focus::focusInfo::focusInfo()
{
    elementMask.fill(1);
    customWindow.fill(0);
}

Focus::FocusData::FocusData(const KvzProbe* probe)
    : m_probe(probe)
{
    std::copy(kApodizationPreset.begin(), kApodizationPreset.end(), m_apodizationCoefs.begin());
}

// The mapping dereferences the probe without a check, so it must not be null.
Focus::Focus(const KvzProbe* probe)
    : m_data(std::make_unique<FocusData>(probe))
{
}

Focus::~Focus() = default;

int Focus::channelSlots(const focusInfo& info) const
{
    // The slot arrays hold 128 channels; a larger count would run past them.
    return std::clamp(info.numChannels, 0, kSlots);
}

int Focus::firstElement(const focusInfo& info, int slot) const
{
    const int n = channelSlots(info);
    const int half = n / 2;
    const int base = m_data->m_probe->m_pinOffset + wholePart(info.centreElement);
    const int spread = info.synthAperture * half;
    // For 64 channels around element 100, slots 0 to 63 cover elements 69 to 132. A synthAperture
    // of 1 moves the halves 32 outwards each, to 37 to 68 and 133 to 164, leaving the middle free.
    return base - (n - 1) / 2 + slot + (slot < half ? -spread : spread);
}

void Focus::mapMultiplexer(const focusInfo& info)
{
    const KvzProbe& probe = *m_data->m_probe;
    const int n = channelSlots(info);
    const bool foldBack = probe.m_numberOfElements >= 64 && !probe.supportsBiplane();
    // With no channels the body never runs, so n is neither a zero step in the folding loops nor a
    // zero divisor.
    for (int k = 0; k < n; ++k) {
        int e = firstElement(info, k);
        // Compound keeps the element number from before folding, otherwise the folded one is kept.
        // apertureChannel searches these numbers, so the choice decides which aperture positions
        // find a channel.
        if (info.compound != 0)
            m_data->m_elementId[k] = e;
        while (e < 0)
            e += n;
        if (foldBack)
            while (e > probe.m_numberOfElements - 1)
                e -= n;
        if (info.compound == 0)
            m_data->m_elementId[k] = e;
        // Element 70 with 64 channels takes channel 6 and lies in bank 2; a wrap of 2 turns that
        // into bank 0.
        m_data->m_muxId[k] = e % n;
        const int bank = e / 32;
        m_data->m_muxSelection[k] = probe.m_muxWrapRx > 0 ? bank % probe.m_muxWrapRx : bank;
    }
}

void Focus::clearRecord()
{
    m_data->m_delayData.fill(0);
    m_data->m_weightData.fill(0);
}

void Focus::createMUXOnly(focusInfo* info)
{
    mapMultiplexer(*info);
    m_data->m_info = *info;
}

// Every slot gets the caller's selection instead of a computed bank, and element numbers are
// stored unfolded whatever info's compound says.
void Focus::createMUXOnly(focusInfo* info, int selection)
{
    const int n = channelSlots(*info);
    for (int k = 0; k < n; ++k) {
        int e = firstElement(*info, k);
        m_data->m_elementId[k] = e;
        while (e < 0)
            e += n;
        m_data->m_muxId[k] = e % n;
        m_data->m_muxSelection[k] = selection;
    }
    m_data->m_info = *info;
}

void Focus::createCW(focusInfo* info)
{
    mapMultiplexer(*info);
    clearRecord();
    m_data->m_size = 0;
    m_data->m_loadFifoValue = 0;
    m_data->m_timeTillCenterAperture = 0;
    m_data->m_info = *info;
}

void Focus::createNoFocus(focusInfo* info)
{
    mapMultiplexer(*info);
    clearRecord();
    constexpr int kStartDepthTwelve = kStartDepth.column + 1; // digit 1 set: 3 << 2
    constexpr int kWeightFortyEight = kWeight.column + 2;     // digit 2 set: 3 << 4
    for (int row = 0; row < kChannels / 16; ++row) {
        uint32_t* words = m_data->m_delayData.data() + row * kRowWords;
        // A word holds one 2-bit digit for each of 16 channels, so all ones gives every channel
        // the digit 3.
        words[kStartDepthTwelve] = 0xFFFFFFFFu;
        if (info->weightType == 1)
            words[kWeightFortyEight] = 0xFFFFFFFFu;
    }
    m_data->m_size = kRowWords;
    m_data->m_loadFifoValue = 0;
    m_data->m_info = *info;
}

int Focus::apertureChannel(const focusInfo& info, int centre, int j) const
{
    if (centre < 0)
        return -1;
    // The offset of 31 matches firstElement for 64 channels, where (64 - 1) / 2 = 31. Elements
    // outside 0 to 127 have no mask entry and are not masked out.
    const int element = centre - 31 + j;
    if (element >= 0 && element < 128 && info.elementMask[element] == 0)
        return -1;
    const int n = channelSlots(info);
    // Searching downwards lets the highest slot win should several hold the same element.
    for (int k = n - 1; k >= 0; --k) {
        if (m_data->m_elementId[k] == element) {
            const int channel = m_data->m_muxId[k];
            return channel >= 0 && channel < kSlots ? channel : -1;
        }
    }
    return -1;
}

void Focus::create(focusInfo* info)
{
    // Must come before the loop below, since apertureChannel looks up the element and channel
    // numbers stored here.
    mapMultiplexer(*info);
    info->halfApt = 32;
    clearRecord();

    const KvzProbe& probe = *m_data->m_probe;
    const int centre = probe.m_pinOffset + wholePart(info->centreElement);
    // The model gets the part of the centre that whole elements cannot express: offset 2 and
    // centre 63.5 give centre 65 and fraction 0.5.
    const double fraction = (probe.m_pinOffset + info->centreElement) - centre;
    const FocusDelayModel model(probe, fraction, info->focusDistance, info->steeringAngle, info->vsound,
                                info->fNumber);
    const auto& window = FocusWindows::weights(info->weightType);

    // Channels that no position reaches keep weight 0, yet still pass through the shift and clamps
    // below, which raise their slopes to 1.
    std::array<ChannelValues, kChannels> channels{};
    // Starting both at 0 means low is never positive and high never negative, so the shift can
    // only raise delays.
    int64_t hi = 0;
    int64_t lo = 0;
    for (int j = 0; j < kApertureSize; ++j) {
        const int h = apertureChannel(*info, centre, j);
        // Channels beyond the record's 64 are multiplexed elsewhere.
        if (h < 0 || h >= kChannels)
            continue;
        const FocusDelayModel::Segments s = model.segments(j);
        ChannelValues& v = channels[h];
        // Both windows are indexed by aperture position, not by channel, so the weighting follows
        // the probe's geometry however the multiplexer maps it.
        v.weight = info->useCustomWindow == 1 ? info->customWindow[j] : window[j];
        v.startDepth = fixedPoint(s.startDepth / model.depthSample());
        v.startDelay = fixedPoint(s.startDelay * 32768.0);
        for (int n = 0; n < 5; ++n)
            v.slopes[n] = fixedPoint(s.slopes[n] * 32768.0);
        v.focusDelay = fixedPoint(s.focusDelay * 32768.0);
        hi = std::max(hi, v.startDelay);
        lo = std::min(lo, v.startDelay);
    }

    // Every start delay is made non-negative by a shift of whole 8-sample
    // steps, which the line timing takes back.
    const int64_t low = lo & kAlignMask;
    const int64_t high = hi & kAlignMask;
    for (ChannelValues& v : channels) {
        if (low < 0) {
            v.startDelay -= low;
            v.focusDelay -= low;
        }
        v.startDelay = std::clamp<int64_t>(v.startDelay, 1, kMaxValue) >> 8;
        v.focusDelay = std::clamp<int64_t>(v.focusDelay, 1, kMaxValue) >> 8;
        for (int64_t& slope : v.slopes)
            slope = std::clamp<int64_t>(slope, 1, kMaxValue);
    }
    pack(channels);

    m_data->m_size = kRowWords;
    // Extremes of -100000 and 300000 align to -262144 and 262144, giving a load value of 16 and a
    // centre time of 8.
    m_data->m_loadFifoValue = static_cast<int32_t>((high - low) >> 15);
    m_data->m_timeTillCenterAperture = static_cast<int32_t>((-low) >> 15);
    m_data->m_info = *info;
}

void Focus::pack(const std::array<ChannelValues, kChannels>& channels)
{
    // Spreads a value over consecutive columns, lowest digit first. Channel 18 uses row 1 at bit
    // 4, so the value 6 puts digit 2 in the first column and 1 in the next. Because digits are
    // ORed in, the record must have been cleared.
    auto place = [this](int channel, Field field, int64_t value) {
        uint32_t* row = m_data->m_delayData.data() + (channel / 16) * kRowWords;
        const int lane = 2 * (channel % 16);
        for (int d = 0; d < field.digits; ++d)
            row[field.column + d] |= static_cast<uint32_t>((value >> (2 * d)) & 3) << lane;
    };
    for (int h = 0; h < kChannels; ++h) {
        const ChannelValues& v = channels[h];
        place(h, kStartDepth, v.startDepth);
        place(h, kStartDelay, v.startDelay);
        for (int n = 0; n < 5; ++n)
            place(h, kSlopes[n], v.slopes[n]);
        place(h, kFocusDelay, v.focusDelay);
        place(h, kWeight, v.weight);
    }
}

int Focus::calculateHalfApertureSize(int fNumber, int pitch, int depth, int defaultHalfAperture)
{
    // fNumber is in tenths: 20 with depth 4000 and pitch 100 gives 4000 / 2 / 100 * 0.5 = 10. An
    // fNumber of 0 selects the default, which is held to 4 to 32 as well.
    double half = defaultHalfAperture;
    if (fNumber != 0)
        half = depth / (fNumber / 10.0) / pitch * 0.5;
    // A zero pitch gives no usable size: keep the smallest aperture.
    if (std::isnan(half))
        half = 4.0;
    return static_cast<int>(std::clamp(half, 4.0, 32.0));
}
