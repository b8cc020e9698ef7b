#include "lumbo/ModeFit.h"

#include "Presets/CModeVariableCollection.h"
#include "imgchain/DisplayInfo.h"
#include "imgchain/EDisplayType.h"
#include "lumbo/CDisplay.h"
#include "lumbo/Displays.h"
#include "seqbuild/Sequencer.h"
#include "sysutil/KvzProbe.h"
#include "utility/uData.h"

namespace lumbo {

namespace {

constexpr int kMode4D = 13;

// The display a mode's pictures are shown on, and how many displays it
// shows side by side.
struct ModeDisplay {
    EDisplayType kind; // DISPLAY_UNKNOWN: a display of any kind
    int count;
};

ModeDisplay displayOfMode(int mode)
{
    switch (mode) {
    case 1:  // "M"
    case 17: // "Anatomical M"
        return {DISPLAY_M, 1};
    case 3:  // "Pulsed Wave Doppler"
    case 4:  // "Triplex"
    case 11: // "Continuous Wave Doppler"
    case 14: // "Triplex CW"
        return {DISPLAY_SPECTRUM, 1};
    case 8:  // "Compound"
    case 10: // "Dual Compound"
        return {DISPLAY_COMPOUND, 1};
    case 12: // "Color Split": B beside B with colour
        return {DISPLAY_UNKNOWN, 2};
    case 13: // "4D"
        return {DISPLAY_LIVE_3D, 1};
    case 16: // "Elastography"
        return {DISPLAY_ELASTO_OVERLAYED, 1};
    case 18: // "Elastography Comparative"
        return {DISPLAY_ELASTO, 1};
    case 22: // "Reslice 3D"
    case 27: // "GPS Tagged Volume Capture"
        return {DISPLAY_RESLICE_3D, 1};
    case 23: // "OA"
        return {DISPLAY_OA, 1};
    case 24: // "Contrast"
        return {DISPLAY_CONTRAST, 1};
    case 25: // "Hex OA"
        return {DISPLAY_HEX_OA, 1};
    case 26: // "Quad OA"
        return {DISPLAY_QUAD_OA, 1};
    default:
        return {DISPLAY_UNKNOWN, 1};
    }
}

std::wstring modeName(int mode)
{
    return L"Imaging mode " + std::to_wstring(mode) + L" (" +
           CModeVariableCollection::GetModeID(static_cast<imagingMode>(mode)) + L")";
}

// The data of the sequencer's blocks that no display takes, as "2 B
// images, 1 shown": empty when every block has a display.
std::wstring unshownData(const Displays& displays, const Sequencer& sequencer)
{
    const struct {
        uData type;
        EDisplayType kind; // DISPLAY_UNKNOWN: a display of any kind
        const wchar_t* what;
    } kinds[] = {{udtRF, DISPLAY_UNKNOWN, L"B images"},
                 {udtColorRF, DISPLAY_UNKNOWN, L"colour images"},
                 {udtMRF, DISPLAY_M, L"M lines"},
                 {udtPWRF, DISPLAY_SPECTRUM, L"Doppler spectra"}};
    for (const auto& kind : kinds) {
        unsigned blocks = 0;
        while (sequencer.GetBlockByType(kind.type, blocks))
            ++blocks;
        unsigned shown = 0;
        while (shown < blocks && (kind.kind == DISPLAY_UNKNOWN ? displays.At(static_cast<int>(shown))
                                                               : displays.OfKind(kind.kind, static_cast<int>(shown))))
            ++shown;
        if (shown < blocks)
            return std::to_wstring(blocks) + L" " + kind.what + L", " + std::to_wstring(shown) + L" shown";
    }
    return {};
}

} // namespace

std::wstring WhyModeCannotImage(int mode, const CModeVariableCollection& modes, const KvzProbe& probe)
{
    if (!modes.isModeSupported(static_cast<imagingMode>(mode)))
        return modeName(mode) + L" is not among the modes the configuration offers";
    if (mode == kMode4D && !probe.hasMotor() && !probe.supportsFreehand3dMode())
        return modeName(mode) + L" acquires volumes with a probe that has a motor or free-hand 3-D, and probe " +
               std::to_wstring(probe.getId()) + L" has neither";
    const EDisplayType kind = displayOfMode(mode).kind;
    if (kind != DISPLAY_UNKNOWN && !Displays::CanMake(kind))
        return modeName(mode) + L" needs a display of the kind \"" + DisplayInfo::TypeToString(kind) +
               L"\", which the SDK has not: its frames would show as another mode's";
    return {};
}

std::wstring WhyDisplaysCannotShow(int mode, const Displays& displays, const Sequencer* sequencer)
{
    const ModeDisplay wanted = displayOfMode(mode);
    if (displays.Count() == 0 || (wanted.kind != DISPLAY_UNKNOWN && !displays.OfKind(wanted.kind, 0)))
        return modeName(mode) + L" needs a display of the kind \"" +
               DisplayInfo::TypeToString(wanted.kind == DISPLAY_UNKNOWN ? DISPLAY_B : wanted.kind) +
               L"\", and displays.xml gives it none in this mode";
    if (displays.Count() < wanted.count)
        return modeName(mode) + L" shows " + std::to_wstring(wanted.count) + L" pictures side by side, and " +
               L"displays.xml gives it " + std::to_wstring(displays.Count()) + L" display";
    // A mode of more images than displays would show only some of them,
    // as if it were another mode.
    const std::wstring unshown = sequencer ? unshownData(displays, *sequencer) : std::wstring();
    if (!unshown.empty())
        return modeName(mode) + L" acquires " + unshown + L" by the displays displays.xml gives it";
    return {};
}

} // namespace lumbo
