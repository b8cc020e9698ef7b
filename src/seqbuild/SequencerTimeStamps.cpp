/*
 * Works out when the lines of one frame fire, from the order and durations in m_raylines.
 * getTimeStamps walks the list twice: first to find the header lines that open frames and to sum
 * the sequence time, then to stamp the chosen lines. The sequence is taken to repeat, so a frame
 * number past its end becomes whole repetitions plus a frame inside it. For colour it also finds
 * the group size that rearrangeColorTimeStamps needs to turn firing order into beam order.
 */
#include "seqbuild/Sequencer.h"

#include "sysutil/kvzLogger.h"

#include <algorithm>

namespace {

bool isColourType(uData type)
{
    return type == udtColorRF || type == udtColorCombined || type == udtColorVelocityVariance;
}

// The line type whose header lines start the frames of a data type.
bool frameLineType(uData type, LineType& lineType)
{
    switch (type) {
    case udtRF:
    case udtBPre:
    case udtBPost:
    case udtBPost32: lineType = LineRF; return true;
    case udtPWRF: lineType = LinePW; return true;
    case udtMPre:
    case udtMRF: lineType = LineMPre; return true;
    case udtColorRF:
    case udtColorCombined:
    case udtColorVelocityVariance: lineType = LineColor; return true;
    default: return false;
    }
}

// A line inside the chosen frame that is stamped for the type.
bool stampedInFrame(uData type, const SeqRLPrms& line, bool& haveLast, int& lastBeam)
{
    switch (type) {
    case udtRF: return line.lineType == LineRF;
    case udtPWRF: return line.lineType == LinePW;
    case udtMRF: return line.lineType == LineMPre;
    case udtColorRF: return line.lineType == LineColor && line.samples != 0;
    case udtBPre:
        // One stamp per beam: the first of its zones.
        if (line.lineType != LineRF || (haveLast && line.iLine == lastBeam))
            return false;
        // The caller keeps both values between lines, so zone lines of beams 5, 5, 6 give two
        // stamps.
        haveLast = true;
        lastBeam = line.iLine;
        return true;
    default: return false;
    }
}

// A header line anywhere in the sequence that is stamped for the type: one
// stamp per processed frame.
bool stampedAnywhere(uData type, const SeqRLPrms& line)
{
    if (line.hasHeader != 1)
        return false;
    if (type == udtBPost || type == udtBPost32)
        return line.lineType == LineRF;
    if (type == udtColorCombined || type == udtColorVelocityVariance)
        return line.lineType == LineColor;
    return false;
}

} // namespace

bool Sequencer::getTimeStamps(uData type, unsigned frame, std::vector<unsigned>& stamps, unsigned& groupSize) const
{
    stamps.clear();
    groupSize = 0;
    const size_t n = m_raylines.size();

    LineType startType = LineRF;
    const bool typed = frameLineType(type, startType);
    std::vector<size_t> starts;
    uint64_t sequenceTime = 0;
    bool counting = false;
    int countedBeam = 0;
    for (size_t i = 0; i < n; ++i) {
        const SeqRLPrms& line = m_raylines[i];
        sequenceTime += static_cast<uint32_t>(line.lineDuration);
        const bool start = typed && line.hasHeader == 1 && line.lineType == startType;
        if (start)
            starts.push_back(i);
        if (!isColourType(type))
            continue;
        if (start) {
            // Beams are counted from the header line until its own beam comes round again: 7, 8,
            // 9, 7 gives 3. A further header line adds its count to the same total.
            ++groupSize;
            counting = true;
            countedBeam = line.iLine;
        } else if (counting && line.lineType == LineColor) {
            if (line.iLine == countedBeam)
                counting = false;
            else
                ++groupSize;
        }
    }
    if (n == 0 || starts.empty()) {
        kvzLogger::kvzLogHelper(__FILE__, "Sequencer::getTimeStamps", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"There were no lines in the sequence of this type");
        return false;
    }

    const size_t h = starts.size();
    // The end marker lets the last frame run to the end of the list; h is read first so that the
    // marker is not counted as a frame.
    starts.push_back(n);
    // With h = 3, frame 7 gives repetition 2 and r 1: the second frame of the third pass, two
    // sequence times later.
    const uint64_t repetition = frame / h;
    const size_t r = frame % h;
    const uint64_t shift = repetition * sequenceTime;

    uint64_t t = 0;
    bool haveLast = false;
    int lastBeam = 0;
    for (size_t i = 0; i < n; ++i) {
        const SeqRLPrms& line = m_raylines[i];
        const bool inFrame = i >= starts[r] && i < starts[r + 1];
        if ((inFrame && stampedInFrame(type, line, haveLast, lastBeam)) || stampedAnywhere(type, line))
            stamps.push_back(static_cast<unsigned>(shift + t));
        t += static_cast<uint32_t>(line.lineDuration);
    }
    return true;
}

bool Sequencer::rearrangeColorTimeStamps(unsigned lines, unsigned ensemble, unsigned groupSize,
                                         std::vector<unsigned>& stamps)
{
    const size_t needed = size_t{lines} * ensemble;
    // Too few stamps or no group: nothing can be placed safely.
    if (groupSize == 0 || stamps.size() < needed)
        return false;
    std::vector<unsigned> result(needed);
    size_t next = 0;
    // Stamps arrive group by group, and in a group one ensemble step at a time across its beams.
    // With 4 lines, ensemble 2 and groups of 2, stamps 0, 1, 2, 3 land at 0, 2, 1, 3, so each
    // beam's firings lie together. The last group may be narrower.
    for (unsigned first = 0; first < lines; first += groupSize) {
        const unsigned beams = std::min(groupSize, lines - first);
        for (unsigned e = 0; e < ensemble; ++e)
            for (unsigned j = 0; j < beams; ++j)
                result[size_t{first} * ensemble + size_t{j} * ensemble + e] = stamps[next++];
    }
    stamps.swap(result);
    return true;
}
