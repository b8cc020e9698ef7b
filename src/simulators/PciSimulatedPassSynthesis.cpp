#include "simulators/PciSimulatedPassSynthesis.h"

#include "simulators/PciSimulatedWorkers.h"

#include <bit>
#include <cstring>

namespace simulators {

namespace {

constexpr double kPassTick = 25e-9;
constexpr uint32_t kOwnTicks = 4; // the hardware's own, per line
// Passes of fewer echo lines are computed on the board's thread alone.
constexpr size_t kLeastSharedLines = 16;

// Whether b fires the beams planned for a: they differ at most in their
// coefficient memory.
bool firesAlike(const PciSimulatedTables& a, const PciSimulatedTables& b)
{
    return a.firingWrites != 0 && a.firingWrites == b.firingWrites && a.probe.elements == b.probe.elements &&
           a.probe.pitch == b.probe.pitch && a.probe.radius == b.probe.radius && a.pciVersion == b.pciVersion &&
           a.moduleVersion == b.moduleVersion && a.revision == b.revision && a.testPattern == b.testPattern;
}

} // namespace

// Where one echo line's words go in a pass's bytes.
struct PassSynthesisLine {
    size_t line;
    size_t at;
};

std::chrono::nanoseconds PciSimulatedPassSynthesis::period(const std::vector<PciSimulatedRayline>& lines)
{
    uint64_t ticks = 0;
    for (const PciSimulatedRayline& line : lines)
        ticks += line.duration + kOwnTicks;
    return std::chrono::nanoseconds(ticks * 25);
}

bool PciSimulatedPassSynthesis::plan(const std::shared_ptr<const PciSimulatedTables>& tables,
                                     const std::shared_ptr<const PciSimulatedPhantom>& phantom,
                                     PciSimulatedWorkers* workers, const std::stop_token& stop)
{
    tables_ = tables;
    phantom_ = phantom;
    const PciSimulatedRaylineTable table(tables->pciVersion, tables->moduleVersion);
    lines_ = table.decode(tables->rayline.data(), tables->rayline.size());
    const int parts = lines_.size() >= kLeastSharedLines && workers ? workers->size() : 1;
    // Every part decodes with echoes of its own, each keeping the beam
    // patterns it made for the tables before.
    PciSimulatedEchoes echoes(*phantom, tables->probe, tables->revision);
    if (echoes_)
        echoes.KeepPatternsOf(*echoes_);
    echoes_.emplace(std::move(echoes));
    std::vector<std::unique_ptr<PciSimulatedEchoes>> helpers;
    for (size_t part = 1; part < size_t(parts); ++part) {
        helpers.push_back(std::make_unique<PciSimulatedEchoes>(*phantom, tables->probe, tables->revision));
        if (part <= helperEchoes_.size())
            helpers.back()->KeepPatternsOf(*helperEchoes_[part - 1]);
    }
    helperEchoes_ = std::move(helpers);
    beams_.assign(lines_.size(), PciSimulatedBeam{});
    starts_.clear();
    noiseLines_.clear();
    double start = 0;
    for (const PciSimulatedRayline& line : lines_) {
        starts_.push_back(start);
        start += (line.duration + kOwnTicks) * kPassTick;
    }
    period_ = start;
    // Decoding the beams of new tables is most of a first pass: it is
    // shared among the workers like the lines' samples (every beam depends
    // on its own line alone), and a stop (a restart with other tables) does
    // not wait for it.
    const auto decode = [&](int part) {
        PciSimulatedEchoes& echoes = echoesOf(part);
        for (size_t i = size_t(part); i < lines_.size() && !stop.stop_requested(); i += size_t(parts)) {
            if (lines_[i].samples == 0 || tables->testPattern)
                continue;
            // The shoot fired before a line is programmed on the line before it.
            const PciSimulatedRayline& previous = lines_[(i + lines_.size() - 1) % lines_.size()];
            beams_[i] = echoes.beam(lines_[i], previous, tables->transmit, &tables->delay);
        }
    };
    if (parts > 1)
        workers->run(decode);
    else
        decode(0);
    if (stop.stop_requested()) {
        tables_.reset();
        return false;
    }
    for (size_t i = 0; i < beams_.size(); ++i)
        if (lines_[i].samples != 0 && !tables->testPattern && !beams_[i].valid)
            noiseLines_.push_back("Line " + std::to_string(i) + ": noise only, " + beams_[i].problem);
    return true;
}

PciSimulatedPass PciSimulatedPassSynthesis::run(const std::shared_ptr<const PciSimulatedTables>& tables,
                                                const std::shared_ptr<const PciSimulatedPhantom>& phantom,
                                                uint64_t pass, const std::array<uint32_t, 4>& frameCounters,
                                                PciSimulatedWorkers* workers, std::stop_token stop)
{
    PciSimulatedPass out;
    if (tables_ && phantom == phantom_ && tables != tables_ && firesAlike(*tables_, *tables))
        tables_ = tables;
    if ((tables != tables_ || phantom != phantom_) && !plan(tables, phantom, workers, stop))
        return out;
    out.noiseLines = noiseLines_;
    size_t words = 0;
    for (const PciSimulatedRayline& line : lines_)
        if (line.samples > 0)
            words += line.samples + (line.header ? 1 : 0);
    out.bytes.swap(spare_);
    out.bytes.assign(words * 4, 0);
    size_t at = 0;
    const auto put = [&out, &at](uint32_t word) {
        for (unsigned b = 0; b < 4; ++b)
            out.bytes[at++] = static_cast<unsigned char>(word >> (8 * b));
    };
    // Every frame header takes its id's next counter, so a pass that holds
    // several frames of one id numbers them in turn.
    std::array<uint32_t, 4> counters = frameCounters;
    const double passStart = static_cast<double>(pass) * period_;
    std::vector<PassSynthesisLine> echoLines;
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
        echoLines.push_back({i, at});
        at += size_t(line.samples) * 4;
    }
    out.clipped += synthesiseLines(echoLines, out.bytes, workers);
    out.frameCounters = counters;
    return out;
}

void PciSimulatedPassSynthesis::recycle(std::vector<unsigned char> bytes)
{
    if (bytes.capacity() > spare_.capacity())
        spare_ = std::move(bytes);
}

PciSimulatedEchoes& PciSimulatedPassSynthesis::echoesOf(int part)
{
    if (part == 0)
        return *echoes_;
    return *helperEchoes_[size_t(part) - 1];
}

uint64_t PciSimulatedPassSynthesis::synthesiseLines(const std::vector<PassSynthesisLine>& lines,
                                                    std::vector<unsigned char>& bytes, PciSimulatedWorkers* workers)
{
    const int parts = lines.size() >= kLeastSharedLines && workers ? workers->size() : 1;
    // Each part computes with echoes of its own (their buffers and caches);
    // every line's samples depend on the line alone, so the bytes are those
    // of one thread.
    while (int(helperEchoes_.size()) < parts - 1)
        helperEchoes_.push_back(std::make_unique<PciSimulatedEchoes>(*phantom_, tables_->probe, tables_->revision));
    std::vector<uint64_t> clipped(size_t(parts), 0);
    const auto work = [&](int part) {
        PciSimulatedEchoes& echoes = echoesOf(part);
        std::vector<uint32_t> samples;
        for (size_t j = size_t(part); j < lines.size(); j += size_t(parts)) {
            const PciSimulatedRayline& line = lines_[lines[j].line];
            samples.resize(line.samples);
            echoes.synthesise(beams_[lines[j].line], line, lines[j].line, tables_->coefficient, samples.data(),
                              clipped[size_t(part)]);
            unsigned char* out = bytes.data() + lines[j].at;
            // The words go out low byte first: on a little-endian host
            // that is their own layout, one copy of the line (a checked
            // build checks it as one range, not byte by byte).
            if constexpr (std::endian::native == std::endian::little) {
                if (!samples.empty())
                    std::memcpy(out, samples.data(), samples.size() * sizeof(uint32_t));
            } else {
                for (uint32_t word : samples)
                    for (unsigned b = 0; b < 4; ++b)
                        *out++ = static_cast<unsigned char>(word >> (8 * b));
            }
        }
    };
    if (parts > 1)
        workers->run(work);
    else
        work(0);
    uint64_t sum = 0;
    for (uint64_t c : clipped)
        sum += c;
    return sum;
}

PciSimulatedPassSynthesis::PciSimulatedPassSynthesis() = default;
PciSimulatedPassSynthesis::~PciSimulatedPassSynthesis() = default;

} // namespace simulators
