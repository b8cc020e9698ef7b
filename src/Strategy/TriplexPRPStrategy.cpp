/*
 * Works out the pulse repetition periods to fire from the requested ones. Update first copies the
 * settings into members, because Interleaved, GetInterleave, GetMinPRP and the step actions all
 * work from that copy. It then takes one of four paths: interleaved with the image, colour alone,
 * Doppler held to its minimum, or the high-PRF search. DoAction changes the requested periods, not
 * the outputs. Line durations are counted in ticks of the 40 MHz clock and periods in whole
 * microseconds, so most of the arithmetic converts between the two.
 */
#include "Strategy/TriplexPRPStrategy.h"

#include "Strategy/PeriodFloor.h"

#include "variables/CAssignedVariableCollection.h"

#include "foundation/CValueRound.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace {

// The tick rate in Hz. The next constant is this rate per microsecond, so the two have to change
// together.
constexpr int kPrpClock = 40000000;
constexpr std::int64_t kPrpTicksPerMicrosecond = 40;
// Periods this short or shorter (µs) are never tried for high PRF.
constexpr std::int64_t kShortestHighPRF = 58;

enum PrpAction { PWIncrement = 0, PWDecrement = 1, ColorIncrement = 2, ColorDecrement = 3 };

// The range is applied while the value still has 64 bits; narrowing first would already have lost
// the high bits.
int clampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Ticks to whole µs, rounded up.
int ceil40(std::int64_t ticks)
{
    // Rounding up keeps a period from being shorter than the line it has to hold: 4000 ticks give
    // 100 µs, 4001 give 101.
    return clampToInt((ticks + kPrpTicksPerMicrosecond - 1) / kPrpTicksPerMicrosecond);
}

// The shorter of two interleaved periods when the longer one is k times it:
// their mean share rounded down to whole interleaving cycles of n, but not
// below the minimum.
std::int64_t shorterPeriod(std::int64_t sum, int k, int n, int minPRP)
{
    // With a sum of 1300, k = 2, n = 3 and a minimum of 375, the share is 433, cut to 432. The
    // caller makes the longer period 2 × 432 = 864.
    const std::int64_t q = sum / (k + 1);
    // The minimum is applied after the rounding, so it wins even where it is not a multiple of n.
    return std::max<std::int64_t>(q - q % n, minPRP);
}

} // namespace

void TriplexPRPStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    // The list joins the base class's variables, those of the two line calculators and the ones
    // below. The two "In" periods need write access because StepPRP changes them.
    Strategy::GetVariablesToAssign(list);
    m_bLine.GetVariablesToAssign(list);
    m_pwLine.GetVariablesToAssign(list);
    static const varAssignments kVariables[] = {
        {"Active", VARTYPE_INTEGER, ACCESS_READ},
        {"HPRF Multiplier", VARTYPE_INTEGER, ACCESS_READ},
        {"Live", VARTYPE_INTEGER, ACCESS_READ},
        {"Index", VARTYPE_INTEGER, ACCESS_READ},
        {"Freeze", VARTYPE_INTEGER, ACCESS_READ},
        {"PW PRP In", VARTYPE_INTEGER, kReadWrite},
        {"Color PRP In", VARTYPE_INTEGER, kReadWrite},
        {"No PW PRF Limit", VARTYPE_BOOLEAN, ACCESS_READ},
        {"Allow Interrupt", VARTYPE_BOOLEAN, ACCESS_READ},
        {"Color Sampling Freq", VARTYPE_INTEGER, ACCESS_READ},
        {"Color Lines Per Pulse", VARTYPE_INTEGER, ACCESS_READ},
        {"Color Rect", VARTYPE_RECTANGLE, ACCESS_READ},
        {"PW PRP Out", VARTYPE_INTEGER, ACCESS_WRITE},
        {"Color PRP Out", VARTYPE_INTEGER, ACCESS_WRITE},
        {"Virtual Gates", VARTYPE_INTEGER, ACCESS_WRITE},
        {"Virtual Gate Start", VARTYPE_INTEGER, ACCESS_WRITE},
        {"Virtual Gate Spacing", VARTYPE_INTEGER, ACCESS_WRITE},
    };
    for (const varAssignments& entry : kVariables)
        VariableUtility::AddAssignment(list, entry.name, entry.type, entry.access);
}

void TriplexPRPStrategy::OnCreate()
{
    // Both line calculators get the same variable collection as the strategy; Update calls their
    // Read on each pass.
    m_bLine.Bind(m_assignedVariables);
    m_pwLine.Bind(m_assignedVariables);
}

// Fits the B line, in µs, into slots of one Doppler line (or half a B line, if longer) plus the
// minimum line, and adds one period. For a B line of 8000 ticks, a Doppler line of 3000 and a
// minimum line of 1000, the slot is 4000 + 1000 ticks = 125 µs; 200 / 125 rounds to 2, so the
// result is 3.
int TriplexPRPStrategy::GetInterleave(int prp) const
{
    if (!Interleaved())
        return 1;
    const int bLine = m_bLine.GetDuration();
    const int cycle = ceil40(std::int64_t{GetMinLineDuration()} + std::max(m_pwLine.GetDuration(prp), bLine / 2));
    if (cycle == 0)
        return 1;
    return std::max(sysutil::RoundDivide(ceil40(bLine), cycle), 1) + 1;
}

// The tests run from the special case to the general one: interleaving, colour alone, then
// Doppler, which also covers triplex that may interrupt the image. Update must have filled the
// members first.
int TriplexPRPStrategy::GetMinPRP(int prp) const
{
    const int bLine = m_bLine.GetDuration();
    if (Interleaved()) {
        const int n = GetInterleave(prp);
        const int doppler = ceil40(std::int64_t{std::max(m_pwLine.GetDuration(prp), bLine / 2)} + GetMinLineDuration());
        // The image line is spread over n - 1 of the n periods. With a B line of 200 µs, n = 3 and
        // a Doppler slot of 125 µs, the image needs 100 µs per period, the slot is larger, and the
        // minimum is 3 × 125 = 375 µs.
        const int image = sysutil::CeilDivide(ceil40(bLine), n - 1);
        return clampToInt(std::max<std::int64_t>(std::int64_t{n} * std::max(doppler, image), 0));
    }
    if (m_active == 0) {
        int colorLine = sysutil::CalcLineDuration(m_colorRect.bottom, m_colorSamplingFreq, m_pwLine.GetTempoDelay());
        // Several colour lines per pulse share the B line's slot.
        if (m_colorLinesPerPulse > 1)
            colorLine = std::max(colorLine, bLine);
        // The line is rounded up to whole µs before the multiplication, so each line of the pulse
        // gets its own rounding.
        return clampToInt(std::int64_t{ceil40(colorLine)} * m_colorLinesPerPulse);
    }
    // This switch lifts the limit for Doppler only; the interleaved and colour minimums above have
    // already returned.
    if (m_noPwPrfLimit)
        return 0;
    const int line = ceil40(m_pwLine.GetDuration(prp));
    // The second duration depends on the first: the line length in µs sets the mono sample count,
    // and the line is timed again with that count. The longer of the two holds.
    const int mono = ceil40(m_pwLine.GetLineDuration(prp, m_pwLine.GetMonoSamples(line)));
    return std::max({line, mono, 0});
}

// Looks for a period below the minimum at which the echo from the real gate still falls clear of
// the transmit overhead. Gate size, overhead and periods are all compared in ticks of the 40 MHz
// clock. Without a hit the minimum itself is returned with no virtual gates.
TriplexPRPStrategy::HighPRF TriplexPRPStrategy::SearchHighPRF(int pwIn, int minPRP) const
{
    const int gateStart = m_pwLine.GetGateStart();
    const HighPRF none{minPRP, 0, gateStart, gateStart};

    const std::int64_t period = kPrpTicksPerMicrosecond * minPRP;
    const std::int64_t overhead = sysutil::CalcLineDuration(0, kPrpClock, m_pwLine.GetTempoDelay());
    const std::int64_t room = period - overhead;
    const double sampleSize = sysutil::GetSampleSize(kPrpClock, m_pwLine.GetSoundVelocity());
    const std::int64_t gate = kvz::truncateTowardZero(m_pwLine.GetGateSize() / sampleSize);

    // Where, within a candidate's period, the echo of the real gate lands.
    const auto landing = [&](std::int64_t ticks) {
        // Normally the remainder after whole candidate periods. A candidate shorter than the full
        // period but filling the room gives zero or less, which the first test in qualifies
        // rejects when gate and overhead are positive.
        return period > ticks && room - ticks <= 0 ? room - ticks : room % ticks;
    };
    // For a minimum of 200 µs, an overhead of 400 ticks and a gate of 200, the room is 7600. A
    // candidate of 149 µs has 5960 ticks and the echo lands at 1640: 1640 - 200 is at least 400
    // and 1640 + 400 fits in 5960, so it qualifies.
    const auto qualifies = [&](std::int64_t prp) {
        const std::int64_t ticks = kPrpTicksPerMicrosecond * prp;
        const std::int64_t r = landing(ticks);
        return r - gate >= overhead && r + overhead <= ticks;
    };
    // The first qualifying period from prp on, or 0 at 58 µs or at the minimum.
    const auto find = [&](std::int64_t prp, int step) -> std::int64_t {
        for (; prp > kShortestHighPRF && prp < minPRP; prp += step) {
            if (qualifies(prp))
                return prp;
        }
        return 0;
    };
    // At least one whole candidate period must fit in the room, otherwise there would be no
    // virtual gate to publish.
    const auto succeeds = [&](std::int64_t prp) { return prp != 0 && room / (kPrpTicksPerMicrosecond * prp) > 0; };

    // Shorter periods are tried first, starting just below the request. For a request of 100 that
    // is 99 down to 59; if nothing fits, the upward pass restarts at 59 and runs to just under the
    // minimum.
    std::int64_t prp = find(std::int64_t{pwIn} - 1, -1);
    if (!succeeds(prp))
        prp = find((prp != 0 ? prp : std::min<std::int64_t>(std::int64_t{pwIn} - 1, kShortestHighPRF)) + 1, 1);
    if (!succeeds(prp))
        return none;
    const std::int64_t ticks = kPrpTicksPerMicrosecond * prp;
    // In the example of 149 µs, 7600 / 5960 gives one gate. Its start is (1640 - 200) ticks and
    // its spacing 5960 ticks, each turned into depth by the sample size.
    return {clampToInt(prp), clampToInt(room / ticks), sysutil::round((landing(ticks) - gate) * sampleSize),
            sysutil::round(ticks * sampleSize)};
}

void TriplexPRPStrategy::Update(VariableChangeSet& changed, bool)
{
    // Everything up to the multiplier has to be read before GetMinPRP and Interleaved are called
    // below; a value read later would leave them working with the previous update's setting.
    m_noPwPrfLimit = GetBoolVariable("No PW PRF Limit", false, false, nullptr);
    m_allowInterrupt = GetBoolVariable("Allow Interrupt", false, false, nullptr);
    m_colorLinesPerPulse = GetIntVariable("Color Lines Per Pulse", 1, 0, nullptr, nullptr);
    m_colorRect = GetRectVariable("Color Rect", URect(0, 0, 0, 0));
    m_colorSamplingFreq = GetIntVariable("Color Sampling Freq", 0, 0, nullptr, nullptr);
    m_freeze = GetIntVariable("Freeze", 0, 0, nullptr, nullptr);
    m_isLive = GetIntVariable("Index", 0, 0, nullptr, nullptr) == GetIntVariable("Live", 0, 0, nullptr, nullptr);
    m_bLine.Read();
    m_pwLine.Read();
    m_active = GetIntVariable("Active", 0, 0, nullptr, nullptr);
    m_hprfMultiplier = GetIntVariable("HPRF Multiplier", 0, 0, nullptr, nullptr);

    const int gateStart = m_pwLine.GetGateStart();
    // Every path but the search publishes this: no virtual gates, with start and spacing both at
    // the real gate's start.
    HighPRF gates{0, 0, gateStart, gateStart};
    const int pwIn = GetIntVariable("PW PRP In", -1, 0, nullptr, nullptr);
    const int colorIn = GetIntVariable("Color PRP In", -1, 0, nullptr, nullptr);
    const int minPRP = GetMinPRP(pwIn);
    // The outputs start as the requests, so a path that sets only one period passes the other
    // through unchanged.
    std::int64_t pwOut = pwIn;
    std::int64_t colorOut = colorIn;

    if (Interleaved()) {
        // The longer period is a whole multiple of the shorter one.
        const int n = GetInterleave(pwIn);
        // Both requests are raised to the minimum before the ratio is taken, so k relates periods
        // that can really be fired. With 400 for colour and 900 for Doppler, k is 2.
        const int colorMin = std::max(colorIn, minPRP);
        const int pwEff = std::max(pwIn, minPRP);
        const std::int64_t sum = std::int64_t{colorMin} + pwEff;
        if (pwEff > colorMin) {
            const int k = std::max(sysutil::RoundDivide(pwEff, colorMin), 1);
            colorOut = shorterPeriod(sum, k, n, minPRP);
            pwOut = colorOut * k;
        } else {
            const int k = std::max(sysutil::RoundDivide(colorMin, pwEff), 1);
            pwOut = shorterPeriod(sum, k, n, minPRP);
            colorOut = pwOut * k;
        }
    } else if (m_active == 0) {
        colorOut = std::max(colorIn, minPRP);
    } else if (m_hprfMultiplier == 0 || pwIn >= minPRP) {
        // High PRF is left aside when the request already meets the minimum, since no ambiguity
        // has to be accepted then.
        pwOut = std::max(pwIn, minPRP);
    } else {
        gates = SearchHighPRF(pwIn, minPRP);
        pwOut = gates.prp;
    }

    UpdateVariable("PW PRP Out", clampToInt(pwOut), &changed);
    UpdateVariable("Color PRP Out", clampToInt(colorOut), &changed);
    UpdateVariable("Virtual Gates", gates.gates, &changed);
    UpdateVariable("Virtual Gate Start", gates.gateStart, &changed);
    UpdateVariable("Virtual Gate Spacing", gates.gateSpacing, &changed);
}

bool TriplexPRPStrategy::DoAction(int action, int32_t)
{
    if (m_freeze != 0 || !m_isLive)
        return false;
    switch (action) {
    case PWIncrement:
        // The last argument says whether the floor applies: to the Doppler period unless colour
        // runs alone, to the colour period unless Doppler does. When both run, both are held to
        // it.
        return StepPRP("PW PRP In", true, m_active != 0);
    case PWDecrement:
        return StepPRP("PW PRP In", false, m_active != 0);
    case ColorIncrement:
        return StepPRP("Color PRP In", true, m_active != 1);
    case ColorDecrement:
        return StepPRP("Color PRP In", false, m_active != 1);
    default:
        return false;
    }
}

bool TriplexPRPStrategy::StepPRP(const char* name, bool up, bool clamp)
{
    CVariable<int>* variable = m_assignedVariables ? m_assignedVariables->WriteInt(name) : nullptr;
    if (!variable)
        return false;
    auto changed = std::make_unique<VariableChangeSet>();
    const int old = variable->GetValue();
    // With high PRF allowed the floor is 0, because Update can then serve a period below the
    // minimum through its search.
    if (clamp)
        PeriodFloor::Raise(*variable, m_hprfMultiplier != 0 ? 0 : GetMinPRP(old), *changed);
    // Period lists run from long to short: up is a shorter period. A period
    // the floor already lengthened is not lengthened again.
    if (up)
        variable->Increment(false, *changed);
    else if (variable->GetValue() <= old)
        variable->Decrement(false, *changed);
    // The raise and the step travel in one change set, whose ownership passes on with this call.
    return UpdateVarMultiple(std::move(changed), false);
}
