/*
 * Computes the acoustic indices from tables loaded once at construction. FindModeIndices maps the
 * current mode to the mode whose table applies; CalculateModeIndices reads the acquisition
 * variables, converts their units and calls one function per index. Those look up the index
 * element and scale its maximum by factors from the linear pieces. The calculations are const and
 * leave the loaded document alone; results go out through the reference parameters.
 */
#include "Zones/CAcousticIndexCalculator.h"

#include "actions/CProActionCollection.h"
#include "sysutil/kvzPath.h"
#include "variables/VariableReader.h"

#include <algorithm>
#include <vector>

namespace {

// The imaging modes whose tables the calculator reads, by their ids.
constexpr int kAcousticB = 0;
constexpr int kAcousticM = 1;
constexpr int kAcousticColor = 2;
constexpr int kAcousticPulsedWave = 3;
constexpr int kAcousticTriplex = 4;
constexpr int kAcousticDualColor = 9;
constexpr int kAcousticContinuousWave = 11;
constexpr int kAcousticColorSplit = 12;
constexpr int kAcousticTriplexCW = 14;
constexpr int kAcousticColorM = 15;
constexpr int kAcousticAnatomicalM = 17;
constexpr int kAcousticVectorDoppler = 19;

} // namespace

CAcousticIndexCalculator::CAcousticIndexCalculator()
{
    LoadDataSource();
}

int CAcousticIndexCalculator::LoadDataSource()
{
    const std::wstring path = kvzPath::getPath(kvzPath::Settings, L"acoustic.xml");
    m_root = CEntity(path.c_str(), 1);
    return m_root.IsValid();
}

CEntity CAcousticIndexCalculator::indexElement(const CEntity& root, int probeId, imagingMode mode,
                                               const CString& type) const
{
    // A mode without a name is looked up under an empty one, since the quoting needs a real
    // string. QuoteStr supplies the quotes around its strings, which is why the %s places have
    // none.
    const wchar_t* name = CProActionCollection::GetModeName(mode);
    return root.Query(L"probe[@id = \"%d\"]/mode[@id = %s]/index[@type = %s]", probeId,
                      CEntity::QuoteStr(name ? name : L"").c_str(), CEntity::QuoteStr(type.str()).c_str());
}

// The first piece that holds x wins. On false, coeff is left as the caller passed it.
bool CAcousticIndexCalculator::findCoeff(const CEntity& index, const CString& type, double x,
                                         indexCoeff& coeff) const
{
    const CEntity element = index.Query(L"coeff[@type = %s]", CEntity::QuoteStr(type.str()).c_str());
    if (!element.IsValid())
        return false;
    const bool negate = type.str() == L"power";
    std::vector<CEntity> ranges;
    element.GetChildElements(ranges);
    for (const CEntity& range : ranges) {
        double lower = range.GetAttributeDouble(L"lower", -1);
        double upper = range.GetAttributeDouble(L"upper", -1);
        // The screen power falls below zero (a setting of 20 gives 30 - 40 = -10), while the table
        // holds magnitudes. Bounds of 20 and 10 become -20 and -10, so the table's lower bound
        // must be the larger number.
        if (negate) {
            lower = -lower;
            upper = -upper;
        }
        // Both bounds belong to the piece, so a value on a shared bound takes the piece listed
        // first.
        if (lower <= x && x <= upper) {
            coeff.lower = lower;
            coeff.upper = upper;
            coeff.slope = range.GetAttributeDouble(L"slope", -1);
            coeff.c = range.GetAttributeDouble(L"c", -1);
            return true;
        }
    }
    return false;
}

double CAcousticIndexCalculator::factor(const CEntity& index, const wchar_t* type, double x) const
{
    // A slope of 0.02 and an intercept of 0.5 give 0.7 at x = 10. The fallback of 1 leaves the
    // maximum uncorrected for that setting.
    indexCoeff coeff;
    return findCoeff(index, CString(type), x, coeff) ? coeff.slope * x + coeff.c : 1.0;
}

double CAcousticIndexCalculator::averagedIndex(const CEntity& index, const AcousticInput (&inputs)[4]) const
{
    if (!index.IsValid())
        return -1;
    const double max = index.GetAttributeDouble(L"max", -1);
    double sum = 0;
    for (const AcousticInput& input : inputs)
        sum += factor(index, input.type, input.value);
    // The 0.25 makes this the mean of four factors, so it is tied to the array size. Factors of 1,
    // 0.8, 0.6 and 1 with a maximum of 2 give 3.4 × 2 × 0.25 = 1.7.
    return sum * max * 0.25;
}

double CAcousticIndexCalculator::calculateMI(const CEntity& root, int probeId, imagingMode mode, double focus,
                                             double frequency, double power) const
{
    const CEntity index = indexElement(root, probeId, mode, CString(L"mi"));
    if (!index.IsValid())
        return -1;
    const double max = index.GetAttributeDouble(L"max", -1);
    const double fFocus = factor(index, L"focus", focus);
    const double fFreq = factor(index, L"freq", frequency);
    const double fPower = factor(index, L"power", power);
    // These modes average three factors: 0.8, 0.9 and 0.7 with a maximum of 1.2 give 0.96. The
    // others scale by power alone, here 1.2 × 0.7 = 0.84.
    if (mode == kAcousticB || mode == kAcousticM || mode == kAcousticAnatomicalM)
        return (fFreq + fFocus + fPower) * max / 3;
    return max * fPower;
}

// The thermal index of the modes without colour or Doppler: only the power corrects the maximum.
double CAcousticIndexCalculator::calculateTIM(const CEntity& root, const CString& type, int probeId,
                                              imagingMode mode, double power) const
{
    const CEntity index = indexElement(root, probeId, mode, type);
    if (!index.IsValid())
        return -1;
    return index.GetAttributeDouble(L"max", -1) * factor(index, L"power", power);
}

double CAcousticIndexCalculator::calculateTIColor(const CEntity& root, const CString& type, int probeId,
                                                  imagingMode mode, double focus, double frequency, double power,
                                                  double frameRate) const
{
    // The names select the coefficient elements in the table, so each must stay paired with its
    // own value. Doppler uses gate and prf where colour uses focus and fps.
    return averagedIndex(indexElement(root, probeId, mode, type),
                         {{L"focus", focus}, {L"freq", frequency}, {L"power", power}, {L"fps", frameRate}});
}

double CAcousticIndexCalculator::calculateTIPW(const CEntity& root, const CString& type, int probeId,
                                               imagingMode mode, double gate, double frequency, double power,
                                               double prf) const
{
    return averagedIndex(indexElement(root, probeId, mode, type),
                         {{L"gate", gate}, {L"freq", frequency}, {L"power", power}, {L"prf", prf}});
}

// Reads all the variables whatever the mode, then writes only the outputs that the mode's branch
// computes. A mode without a branch writes none, so the caller should set the outputs to -1
// beforehand.
void CAcousticIndexCalculator::CalculateModeIndices(const VariableReader& reader, int probeId, imagingMode mode,
                                                    double& mi, double& tis, double& tib, double& tic) const
{
    auto read = [&](const char* id) { return static_cast<double>(reader.GetIntVariable(id, -1, -1, nullptr, nullptr)); };
    const double power = read("Power");
    const double bFrequency = read("Frequency (B)");
    const double colorFrequency = read("Frequency (Color)");
    const double dopplerFrequency = read("PW Tx Freq");
    const double gateStart = read("Gate Start");
    const double gateSize = read("Gate Size");
    const double fps = read("FPS");
    // A PRP of 200 becomes a rate of 1 / 200 × 1000 = 5 below.
    const double prp = read("PRP");
    const double focusDepth = read("Focus Depth");

    const double p = convertPowerToScreen(power);
    const double focus = focusDepth / 10000;
    // The middle of the gate, not its start: a start of 50000 and a size of 2000 give 5.1.
    const double gate = (gateSize * 0.5 + gateStart) / 10000;
    // A PRP of 0 gives an infinite rate, which no range holds.
    const double prf = (1 / prp) * 1000;
    const CEntity& root = m_root;
    // The mode ids are the rows of the action table, which the enumeration
    // does not name: the switch is on the id.
    switch (static_cast<int>(mode)) {
    // Leaves tib and tic untouched; the M branch adds tic, and only the Doppler branch writes tib.
    case kAcousticB:
        mi = calculateMI(root, probeId, mode, focus, bFrequency / 1000000, p);
        tis = calculateTIM(root, CString(L"tis"), probeId, mode, p);
        break;
    case kAcousticM:
        mi = calculateMI(root, probeId, mode, focus, bFrequency / 1000000, p);
        tis = calculateTIM(root, CString(L"tis"), probeId, mode, p);
        tic = calculateTIM(root, CString(L"tic"), probeId, mode, p);
        break;
    case kAcousticColor:
    case kAcousticColorM: {
        const double frequency = colorFrequency / 1000000;
        mi = calculateMI(root, probeId, mode, focus, frequency, p);
        tis = calculateTIColor(root, CString(L"tis"), probeId, mode, focus, frequency, p, fps);
        tic = calculateTIColor(root, CString(L"tic"), probeId, mode, focus, frequency, p, fps);
        break;
    }
    case kAcousticPulsedWave:
    case kAcousticContinuousWave:
    case kAcousticVectorDoppler: {
        const double frequency = dopplerFrequency / 1000000;
        // The gate depth takes the place of the focus, though for these modes calculateMI ends up
        // using the power factor only.
        mi = calculateMI(root, probeId, mode, gate, frequency, p);
        tis = calculateTIPW(root, CString(L"tis"), probeId, mode, gate, frequency, p, prf);
        tib = calculateTIPW(root, CString(L"tib"), probeId, mode, gate, frequency, p, prf);
        tic = calculateTIPW(root, CString(L"tic"), probeId, mode, gate, frequency, p, prf);
        break;
    }
    default:
        break;
    }
}

void CAcousticIndexCalculator::FindModeIndices(const VariableReader& reader, int probeId, imagingMode mode,
                                               double& mi, double& tis, double& tib, double& tic) const
{
    int table = mode;
    switch (table) {
    case kAcousticTriplex: {
        // Colour is calculated into its own array, because the Doppler call would overwrite shared
        // outputs. The -1 matters for tib, which colour does not compute: the maximum then keeps
        // the Doppler value.
        double colour[4] = {-1, -1, -1, -1};
        CalculateModeIndices(reader, probeId, imagingMode(kAcousticColor), colour[0], colour[1], colour[2],
                             colour[3]);
        CalculateModeIndices(reader, probeId, imagingMode(kAcousticPulsedWave), mi, tis, tib, tic);
        double* outputs[4] = {&mi, &tis, &tib, &tic};
        // A colour tis of 0.8 and a Doppler tis of 1.1 give 1.1. An index stays negative only if
        // neither side has it.
        for (int i = 0; i < 4; ++i)
            *outputs[i] = std::max(*outputs[i], colour[i]);
        return;
    }
    // The id is replaced before the lookup, so the table is searched under the colour mode's name.
    // Colour M has a branch in CalculateModeIndices too, but one reached only by calling that
    // directly; the same goes for vector Doppler.
    case kAcousticDualColor:
    case kAcousticColorSplit:
    case kAcousticColorM:
        table = kAcousticColor;
        break;
    case kAcousticTriplexCW:
        table = kAcousticContinuousWave;
        break;
    case kAcousticVectorDoppler:
        table = kAcousticPulsedWave;
        break;
    // These modes are rated as plain B, including 17, the anatomical M id.
    case 5: case 6: case 7: case 8: case 10: case 13: case 16: case 17: case 18:
    case 22: case 23: case 24: case 25: case 26:
        table = kAcousticB;
        break;
    // Modes with a table of their own keep their id. So do ids listed nowhere, such as 20 and 21,
    // for which the call below computes nothing.
    default:
        break;
    }
    CalculateModeIndices(reader, probeId, imagingMode(table), mi, tis, tib, tic);
}
