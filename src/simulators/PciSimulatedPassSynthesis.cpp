#include "simulators/PciSimulatedPassSynthesis.h"

namespace simulators {

namespace {

constexpr double kPassTick = 25e-9;
constexpr uint32_t kOwnTicks = 4; // the hardware's own, per line

} // namespace

std::chrono::nanoseconds PciSimulatedPassSynthesis::period(const std::vector<PciSimulatedRayline>& lines)
{
    uint64_t ticks = 0;
    for (const PciSimulatedRayline& line : lines)
        ticks += line.duration + kOwnTicks;
    return std::chrono::nanoseconds(ticks * 25);
}

void PciSimulatedPassSynthesis::plan(const std::shared_ptr<const PciSimulatedTables>& tables,
                                     const std::shared_ptr<const PciSimulatedPhantom>& phantom)
{
    tables_ = tables;
    phantom_ = phantom;
    const PciSimulatedRaylineTable table(tables->pciVersion, tables->moduleVersion);
    lines_ = table.decode(tables->rayline.data(), tables->rayline.size());
    echoes_.emplace(*phantom, tables->probe, tables->revision);
    beams_.clear();
    starts_.clear();
    noiseLines_.clear();
    double start = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        // The shoot fired before a line is programmed on the line before it.
        const PciSimulatedRayline& previous = lines_[(i + lines_.size() - 1) % lines_.size()];
        starts_.push_back(start);
        start += (lines_[i].duration + kOwnTicks) * kPassTick;
        if (lines_[i].samples == 0 || tables->testPattern) {
            beams_.emplace_back();
            continue;
        }
        beams_.push_back(echoes_->beam(lines_[i], previous, tables->transmit, &tables->delay));
        if (!beams_.back().valid)
            noiseLines_.push_back("Line " + std::to_string(i) + ": noise only, " + beams_.back().problem);
    }
    period_ = start;
}

PciSimulatedPass PciSimulatedPassSynthesis::run(const std::shared_ptr<const PciSimulatedTables>& tables,
                                                const std::shared_ptr<const PciSimulatedPhantom>& phantom,
                                                uint64_t pass, const std::array<uint32_t, 4>& frameCounters)
{
    if (tables != tables_ || phantom != phantom_)
        plan(tables, phantom);
    PciSimulatedPass out;
    out.noiseLines = noiseLines_;
    size_t words = 0;
    for (const PciSimulatedRayline& line : lines_)
        if (line.samples > 0)
            words += line.samples + (line.header ? 1 : 0);
    out.bytes.resize(words * 4);
    size_t at = 0;
    const auto put = [&out, &at](uint32_t word) {
        for (unsigned b = 0; b < 4; ++b)
            out.bytes[at++] = static_cast<unsigned char>(word >> (8 * b));
    };
    // Every frame header takes its id's next counter, so a pass that holds
    // several frames of one id numbers them in turn.
    std::array<uint32_t, 4> counters = frameCounters;
    std::vector<uint32_t> samples;
    const double passStart = static_cast<double>(pass) * period_;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const PciSimulatedRayline& line = lines_[i];
        if (line.samples == 0)
            continue;
        if (line.header) {
            uint32_t& counter = counters[line.headerId];
            put((counter & 0xFFFFu) | line.frameTag << 16);
            counter = counter >= line.maxFrame ? 0 : counter + 1;
        }
        if (tables->testPattern) {
            for (uint32_t k = 0; k < line.samples; ++k)
                put(static_cast<uint32_t>(i & 0xFFFF) << 16 | (k & 0xFFFF));
            continue;
        }
        PciSimulatedBeam& beam = beams_[i];
        beam.time = passStart + starts_[i];
        beam.frame = pass;
        samples.resize(line.samples);
        echoes_->synthesise(beam, line, i, tables->coefficient, samples.data(), out.clipped);
        for (uint32_t word : samples)
            put(word);
    }
    out.frameCounters = counters;
    return out;
}

} // namespace simulators
