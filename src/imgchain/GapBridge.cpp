/*
 * Fills a gap in a complex sample stream with synthetic signal and crossfades it with the held
 * samples on both sides. For one stretch, hold() stores the samples, projectInit() may filter
 * them, generateMissing() cuts the synthesis into three pieces, blend() joins them with the held
 * data, and takeNewTails() saves the last piece for the next stretch. blend() takes its lengths
 * from the pieces, so generateMissing() must come first.
 */
#include "imgchain/GapBridge.h"

#include "imgchain/CSPMatrixFilter.h"
#include "imgchain/GapFilter.h"

#include <algorithm>

void GapBridge::resetTails(int blendLength)
{
    m_prevTailI.assign(std::size_t(std::max(blendLength, 0)), 0.0);
    m_prevTailQ.assign(m_prevTailI.size(), 0.0);
}

void GapBridge::projectInit(CSPMatrixFilter& filter, int n, int p, int order)
{
    if (n < 1)
        return;
    const int N = std::min(std::max(n, p), int(kCapacity));
    std::vector<double> in(static_cast<std::size_t>(N)), out(static_cast<std::size_t>(N));
    std::vector<double>* const held[2] = {&m_heldI, &m_heldQ};
    for (std::vector<double>* channel : held) {
        // With n = 3 and p = 5 the input runs 0, 1, 2, 0, 1.
        for (int i = 0; i < N; ++i)
            in[std::size_t(i)] = (*channel)[std::size_t(i % n)];
        // The start state is computed from this channel's own samples; a channel that fails keeps
        // its held values.
        if (!filter.ComputeInitState(in, p, order) || !filter.filter(in, N, out))
            continue;
        std::copy(out.begin(), out.end(), channel->begin());
    }
}

void GapBridge::generateMissing(GapFilter& gap, int n, int blendLength, int gapLength, int transientLength)
{
    const std::size_t B = std::size_t(std::max(blendLength, 0));
    const std::size_t G = std::size_t(std::max(gapLength, 0));
    // The last transientLength held samples are left out of the synthesis input.
    gap.GenerateMissPWData(m_heldI.data(), m_heldQ.data(), n - transientLength);
    double* sI = nullptr;
    double* sQ = nullptr;
    gap.GetSynthesisOutput(sI, sQ);
    const std::size_t L = std::size_t(std::max(gap.GetOutputLength(), 0));
    const auto take = [&](std::size_t from, std::size_t count, std::vector<double>& re, std::vector<double>& im) {
        re.assign(count, 0.0);
        im.assign(count, 0.0);
        // Values past the synthesis output, or with a null output pointer, stay zero, so the
        // pieces always have their full length.
        for (std::size_t i = 0; i < count && sI && sQ && from + i < L; ++i) {
            re[i] = sI[from + i];
            im[i] = sQ[from + i];
        }
    };
    // With B = 4 and G = 3, samples 0 to 3 overlap the end of the held stretch, 4 to 6 fill the
    // gap and 7 to 10 become the next tail.
    take(0, B, m_blendOutI, m_blendOutQ);
    take(B, G, m_gapI, m_gapQ);
    take(B + G, B, m_newTailI, m_newTailQ);
}

void GapBridge::blend(int n)
{
    const int B = int(m_blendOutI.size());
    const int G = int(m_gapI.size());
    const int total = std::max(n + G, 0);
    m_blendedI.assign(std::size_t(total), 0.0);
    m_blendedQ.assign(std::size_t(total), 0.0);
    // For n = 10, B = 4 and G = 3: 0 to 3 fade the old tail out, 4 and 5 are held values, 6 to 9
    // fade the synthesis in and 10 to 12 are the gap. Both fades are whole when n is at least 2B;
    // with B = 0 neither division is reached.
    for (int i = 0; i < total; ++i) {
        const std::size_t k = std::size_t(i);
        double oI, oQ;
        if (i < B) {
            const double c = double(B - i) / B;
            const double tI = k < m_prevTailI.size() ? m_prevTailI[k] : 0.0;
            const double tQ = k < m_prevTailQ.size() ? m_prevTailQ[k] : 0.0;
            oI = tI * c + m_heldI[k] * (1.0 - c);
            oQ = tQ * c + m_heldQ[k] * (1.0 - c);
        } else if (i < n - B) {
            oI = m_heldI[k];
            oQ = m_heldQ[k];
        } else if (i < n) {
            // For B = 4 the held weight runs 1, 0.75, 0.5, 0.25, so the gap values follow on at
            // full weight without a step.
            const double c = double(n - i) / B;
            const std::size_t j = std::size_t(i - (n - B));
            oI = m_blendOutI[j] * (1.0 - c) + m_heldI[k] * c;
            oQ = m_blendOutQ[j] * (1.0 - c) + m_heldQ[k] * c;
        } else {
            oI = m_gapI[std::size_t(i - n)];
            oQ = m_gapQ[std::size_t(i - n)];
        }
        m_blendedI[k] = oI;
        m_blendedQ[k] = oQ;
    }
}

void GapBridge::takeNewTails()
{
    // This must follow blend(), which still reads the previous tails.
    m_prevTailI = m_newTailI;
    m_prevTailQ = m_newTailQ;
}
