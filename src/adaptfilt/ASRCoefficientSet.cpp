/*
 * Expands four tables of half filters into full 16-bit coefficient sets and looks up single taps
 * in them. expand mirrors smooth, even, odd and diagonal into whole tap arrays, while the
 * remaining diagonal tables stay halved and are read through diagonalTap and halfwayTap, which
 * restore the side and sign that are not stored. The expanded sets live in one constant array and
 * select hands out references into it, so callers neither copy nor free them.
 */
#include "adaptfilt/ASRCoefficientSet.h"

#include <array>

namespace {

// The first four arrays run from the outermost tap inward, the diagEven and diagOdd ones from the
// centre outward. Keep that order when editing the tables.
struct Halves {
    int16_t smooth[6];
    int16_t even[7];
    int16_t odd[6];
    int16_t diagonal[6];
    int16_t diagEven[7];
    int16_t diagEvenHalf[6];
    int16_t diagOdd[6];  // t = 1 .. 6
    int16_t diagOddHalf[6];
};

constexpr Halves kHalves[4] = {
    {{82, -57, 703, 2480, 8051, 13544},
     {1, -246, -1196, -2582, -5066, 989, 15911},
     {-811, -243, -1459, 221, 2158, 12400},
     {-84, -9, 159, 446, 5512, 14983},
     {30171, -7766, -5775, -1592, -227, 85, 106},
     {6149, -4321, -1745, -346, 44, 99},
     {13923, -170, -1619, -941, -413, -158},
     {12690, 2318, -907, -768, -384, -157}},
    {{249, 707, 1802, 4276, 8858, 12118},
     {-464, -925, -1772, -2573, -2392, 3210, 10298},
     {-440, -281, -188, 1444, 4173, 7755},
     {69, 151, 475, 1641, 6291, 11325},
     {22594, -481, -5901, -3302, -1299, -373, -14},
     {6799, -2749, -2502, -1150, -393, -73},
     {14251, 3523, -549, -1084, -780, -411},
     {8010, 4459, 431, -550, -524, -326}},
    {{681, 1279, 2307, 4194, 6921, 8389},
     {-233, -778, -1816, -2902, -2979, 3129, 11094},
     {-624, -555, -587, 1144, 4236, 8502},
     {271, 416, 916, 2099, 5033, 7130},
     {26551, -1739, -7664, -3928, -1289, -17, 692},
     {7436, -3727, -3016, -1240, -285, 208},
     {16672, 3158, -1589, -2000, -1535, -875},
     {9473, 4788, -33, -1052, -945, -672}},
    {{246, 261, 844, 1447, 8808, 28521},
     {-408, -490, -658, -992, -1800, -3727, 16890},
     {-1515, 1752, -1844, 2821, -2670, 11649},
     {88, 85, 420, -140, 7969, 31877},
     {30849, -8978, -2948, -1348, -838, -562, -413},
     {595, 45, -254, -206, -114, -54},
     {2184, 574, 27, -58, -91, -67},
     {13472, 1410, 232, 43, -31, -44}},
};

// A symmetric filter of 2 x half - 1 taps from its first `half` taps.
template <int N>
void mirror(const int16_t* first, int16_t (&out)[N], int sign)
{
    constexpr int centre = N / 2;
    for (int k = 0; k < centre; ++k) {
        out[k] = first[k];
        out[N - 1 - k] = static_cast<int16_t>(sign * first[k]);
    }
    // An odd filter has a zero centre and its table holds just the 6 outer taps, so first[6] must
    // not be read for it. Set 0 gives odd[0] = -811, odd[6] = 0 and odd[12] = 811.
    out[centre] = sign > 0 ? first[centre] : int16_t{0};
}

ASRCoefficientSet expand(const Halves& h)
{
    ASRCoefficientSet s{};
    mirror(h.smooth, s.smooth, 1);
    mirror(h.even, s.even, 1);
    mirror(h.odd, s.odd, -1);
    mirror(h.diagonal, s.diagonal, 1);
    for (int t = 0; t < 7; ++t)
        s.diagEven[t] = h.diagEven[t];
    s.diagOdd[0] = 0;
    for (int t = 1; t < 7; ++t)
        s.diagOdd[t] = h.diagOdd[t - 1];
    for (int k = 0; k < 6; ++k) {
        s.diagEvenHalf[k] = h.diagEvenHalf[k];
        s.diagOddHalf[k] = h.diagOddHalf[k];
    }
    return s;
}

const std::array<ASRCoefficientSet, 4> kSets = {expand(kHalves[0]), expand(kHalves[1]),
                                                expand(kHalves[2]), expand(kHalves[3])};

}  // namespace

int ASRCoefficientSet::diagonalTap(bool isOdd, int t) const
{
    // t must lie in -6 .. 6. E keeps its sign for negative t and O flips: in set 0, t = -1 gives
    // -7766 for E and -13923 for O.
    const int magnitude = t < 0 ? -t : t;
    if (!isOdd)
        return diagEven[magnitude];
    return t < 0 ? -diagOdd[magnitude] : diagOdd[magnitude];
}

int ASRCoefficientSet::halfwayTap(bool isOdd, int t) const
{
    // h = t + 0.5; |h| - 0.5 indexes the stored half.
    const int index = t < 0 ? -t - 1 : t;
    // Positions -6 .. 5 fold onto 0 .. 5: t = -1 (h = -0.5) and t = 0 (h = 0.5) share index 0, and
    // t = -6 reads index 5.
    if (!isOdd)
        return diagEvenHalf[index];
    return t < 0 ? -diagOddHalf[index] : diagOddHalf[index];
}

const ASRCoefficientSet& ASRCoefficientSet::select(int index)
{
    // The lower bound matters too: a negative index would turn into a huge std::size_t.
    if (index >= 0 && index <= 2)
        return kSets[static_cast<std::size_t>(index)];
    return kSets[3];
}
