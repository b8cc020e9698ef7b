#include "lumbo/lumbo.h"

#include "Presets/CModeVariableCollection.h"
#include "lumbo/ExportGuard.h"
#include "lumbo/ImageRects.h"
#include "lumbo/LumboState.h"
#include "lumbo/ParamChanges.h"
#include "lumbo/Refusal.h"
#include "platform/WideFormat.h"
#include "sysutil/UCurve.h"
#include "sysutil/UGainCurve.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"
#include "variables/CVariable.h"

#include <QString>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

using lumbo::LumboState;

namespace {

CModeVariableCollection* paramSetExportsModes()
{
    return LumboState::Get().modeVariables.get();
}

int probeElements()
{
    return LumboState::Get().currentProbe.m_numberOfElements;
}

// Parameters that share a handling.
constexpr std::array kPositionNames = {"m-mline pos", "pw-gate pos"};
constexpr std::array kGateDepthNames = {"m-mline depth", "pw-gate depth"};
constexpr std::array kStringListNames = {"b image", "b map", "mru filtering", "color mode", "hw-platform"};

template <std::size_t N>
bool isOneOf(const char* name, const std::array<const char*, N>& names)
{
    return std::any_of(names.begin(), names.end(), [name](const char* n) { return std::strcmp(name, n) == 0; });
}

// The type lumboGetParamType gives the parameters a setter takes.
template <typename T>
constexpr int kTypeOf = std::is_same_v<T, int>                ? LUMBO_PARAM_INTEGER
                        : std::is_same_v<T, std::wstring>     ? LUMBO_PARAM_STRING
                        : std::is_same_v<T, UGainCurve>       ? LUMBO_PARAM_GAIN_CURVE
                        : std::is_same_v<T, URect>            ? LUMBO_PARAM_RECTANGLE
                        : std::is_same_v<T, UCurve>           ? LUMBO_PARAM_CURVE
                        : std::is_same_v<T, std::vector<int>> ? LUMBO_PARAM_ARRAY
                                                              : LUMBO_PARAM_POINT;

// Why the parameter did not take the value, logged: no such parameter, one
// of another type, one computed from others, or a value outside its range.
template <typename T>
int refuseValue(const char* exportName, const CModeVariableCollection& m, const char* name, const T& value)
{
    const CVariableBase* variable = m.FindVariable(name, true);
    if (!variable)
        return lumbo::Refuse(exportName, L"%S: no parameter is named \"%S\"", exportName, name);
    const int type = static_cast<int>(m.GetVariableType(name));
    if (type != kTypeOf<T>)
        return lumbo::Refuse(exportName, L"%S: \"%S\" is a parameter of type %d (lumboGetParamType), not %d",
                             exportName, name, type, kTypeOf<T>);
    if (variable->IsEquation())
        return lumbo::Refuse(exportName, L"%S: \"%S\" is computed from other parameters", exportName, name);
    if constexpr (std::is_same_v<T, int>) {
        int least = 0;
        int most = 0;
        if (lumbo::IntRange(m, name, least, most))
            return lumbo::Refuse(exportName, L"%S: \"%S\" cannot be %d: its allowed values lie from %d to %d",
                                 exportName, name, value, least, most);
    }
    return lumbo::Refuse(exportName, L"%S: \"%S\" refused the value", exportName, name);
}

// One variable set into a change set of its own, then the change road; a
// refusal says why.
template <typename T>
int setParam(const char* exportName, const char* name, const T& value)
{
    CModeVariableCollection* m = paramSetExportsModes();
    if (!m)
        return lumbo::Refuse(exportName, L"%S: the SDK is not started (lumboInit first)", exportName);
    if (!name)
        return lumbo::Refuse(exportName, L"%S: no parameter name was given", exportName);
    if (lumbo::setVariable(*m, name, value))
        return 1;
    return refuseValue(exportName, *m, name, value);
}

int setIntParam(const char* name, int value)
{
    return setParam("lumboSetParamI", name, value);
}

int setRectParam(const char* name, const URect& rect)
{
    return setParam("lumboSetParamR", name, rect);
}

// Moves the variable to its next or previous allowed value (the store's
// range stepping); false when there is no such variable. An unchanged value
// runs the change road with an empty set, which does nothing.
template <typename T>
bool stepParam(CVariable<T>* (CVariableCollection::*find)(const char*) const, const char* name, bool up, bool wrap)
{
    const CModeVariableCollection* m = paramSetExportsModes();
    CVariable<T>* variable = m && name ? (m->*find)(name) : nullptr;
    if (!variable)
        return false;
    VariableChangeSet changed;
    const lumbo::PendingResequence::Setting setting{variable, variable->GetValueString()};
    // An equation computes the value: stepping would replace it.
    if (!variable->IsEquation()) {
        if (up)
            variable->Increment(wrap, changed);
        else
            variable->Decrement(wrap, changed);
    }
    lumbo::applyChanges(changed, &setting);
    return true;
}

bool stepIntParam(const char* name, bool up, bool wrap)
{
    return stepParam<int>(&CVariableCollection::FindIntVariable, name, up, wrap);
}

bool stepStringParam(const char* name, bool up, bool wrap)
{
    return stepParam<std::wstring>(&CVariableCollection::FindStringVariable, name, up, wrap);
}

using lumbo::ImageRectNames;
using lumbo::kImageRects;

// The entry whose depth (or sector) parameter is name; null when none is.
const ImageRectNames* imageRectEntry(const char* name, const char* ImageRectNames::*column)
{
    for (const auto& entry : kImageRects)
        if (std::strcmp(name, entry.*column) == 0)
            return &entry;
    return nullptr;
}

bool isDepthName(const char* name)
{
    return imageRectEntry(name, &ImageRectNames::depth) != nullptr;
}

bool isSectorName(const char* name)
{
    return imageRectEntry(name, &ImageRectNames::sector) != nullptr;
}

// The image rectangle that belongs to a depth or sector parameter.
const char* imageRectOf(const char* name)
{
    const ImageRectNames* entry = imageRectEntry(name, &ImageRectNames::depth);
    if (!entry)
        entry = imageRectEntry(name, &ImageRectNames::sector);
    return entry ? entry->rect : nullptr;
}

// Top 0 and bottom at the samples that a depth in millimetres spans at the
// current sampling frequency and speed of sound, rounded down to a multiple
// of 8. Without a sample spacing (no frequency) the rectangle stays as it
// is and the result is 0.
int fitRectToDepth(const char* rectName, int depthMm)
{
    const CModeVariableCollection* m = paramSetExportsModes();
    const CVariable<URect>* variable = m && rectName ? m->FindRectVariable(rectName) : nullptr;
    if (!variable)
        return 0;
    URect rect = variable->GetValue();
    if (!lumbo::FitRectToDepth(*m, depthMm, rect))
        return 0;
    return setRectParam(rectName, rect);
}

int fitImageRectToDepth(const char* name)
{
    return fitRectToDepth(imageRectOf(name), lumboGetParam(name));
}

// A sector above 100 percent widens the image by the extension angle; up to
// 100 percent it takes that share of the probe's elements, centred.
int fitImageRectToSector(const char* name)
{
    const int percent = lumboGetParam(name);
    if (percent > 100)
        return lumboCycleParam("b-extension angle", 1, 0);
    lumboCycleParam("b-extension angle", 0, 0);
    const int elements = probeElements();
    const char* rectName = imageRectOf(name);
    const CModeVariableCollection* m = paramSetExportsModes();
    const CVariable<URect>* variable = m ? m->FindRectVariable(rectName) : nullptr;
    // No probe, or no sector: nothing to fit the lines to.
    if (!variable || elements <= 0 || percent < 0)
        return 0;
    const int lines = static_cast<int>(percent / 100.0 * elements);
    URect rect = variable->GetValue();
    rect.left = (elements - lines) / 2;
    rect.right = rect.left + lines - 1;
    return setRectParam(rectName, rect);
}

// The sampling frequency stops at the ends of its range whatever the
// caller's wrap flag; the image keeps its depth at the new frequency.
int fitImageRectToSamplingFrequency(bool up)
{
    if (!stepIntParam("b-sampl freq", up, false))
        return 0;
    return fitRectToDepth("b-image rect", lumboGetParam("b-depth"));
}

// An image rectangle given whole: the processing takes samples in blocks of
// 8, so the count from top to bottom is rounded down to one, as a depth
// change rounds it; a rectangle that is empty, reaches outside the probe's
// elements or deeper than the deepest depth allowed is refused: the reason,
// empty when the rectangle fits.
std::wstring fitImageRect(const ImageRectNames& entry, URect& rect)
{
    const CModeVariableCollection* m = paramSetExportsModes();
    if (!m)
        return L"the SDK is not started (lumboInit first)";
    if (rect.top < 0 || rect.left < 0 || rect.right < rect.left)
        return L"its left, top and right must be 0 or more, the right not left of the left";
    const int elements = probeElements();
    if (elements > 0 && rect.right >= elements)
        return platform::wformat(L"the probe's elements are 0 to %d", elements - 1);
    const std::int64_t samples = std::int64_t(rect.bottom) - rect.top;
    if (samples < 8)
        return L"it spans fewer than 8 samples from top to bottom";
    rect.bottom = static_cast<int>(rect.top + samples - samples % 8);
    int least = 0;
    int most = 0;
    const double spacing = lumbo::SampleSpacing(*m);
    if (lumbo::IntRange(*m, entry.depth, least, most) && spacing > 0.0 && rect.bottom > most * 1000.0 / spacing)
        return platform::wformat(L"it reaches deeper than the deepest depth, %d mm", most);
    return {};
}

// Within the image depth, leaving room for the gate.
int clampGateDepth(int value)
{
    if (value < 0)
        return 0;
    const std::int64_t depth = std::int64_t(lumboGetParam("b-depth")) * 1000;
    const std::int64_t gate = lumboGetParam("pw-gate size");
    if (depth < std::int64_t(value) + gate)
        value = static_cast<int>(std::clamp<std::int64_t>(depth - gate, 0, INT_MAX));
    return value;
}

} // namespace

int lumboSetParamI(const char* name, int value)
{
    LUMBO_SETTING_EXPORT(0);
    if (!name || !paramSetExportsModes())
        return setParam(__func__, name, value);
    if (isOneOf(name, kPositionNames))
        return setIntParam(name, std::clamp(value, 0, std::max(probeElements() - 1, 0)));
    if (isOneOf(name, kGateDepthNames))
        return setIntParam(name, clampGateDepth(value));
    // A refused depth or sector leaves the rectangle as it was.
    if (isDepthName(name))
        return setIntParam(name, value) ? fitImageRectToDepth(name) : 0;
    if (isSectorName(name))
        return setIntParam(name, value) ? fitImageRectToSector(name) : 0;
    if (std::strcmp(name, "mru filtering") == 0) {
        setIntParam(name, value);
        return setIntParam("b-filter type", 1);
    }
    return setIntParam(name, value);
}

int lumboSetParamS(const char* name, const char* value)
{
    LUMBO_SETTING_EXPORT(0);
    if (!value)
        return lumbo::Refuse(__func__, L"%S: no value was given for \"%S\"", __func__, name ? name : "");
    return setParam(__func__, name, QString::fromLocal8Bit(value).toStdWString());
}

int lumboSetParamR(const char* name, int left, int top, int right, int bottom)
{
    LUMBO_SETTING_EXPORT(0);
    URect rect(left, top, right, bottom);
    const ImageRectNames* entry = name ? imageRectEntry(name, &ImageRectNames::rect) : nullptr;
    if (const std::wstring why = entry ? fitImageRect(*entry, rect) : std::wstring(); !why.empty())
        return lumbo::Refuse(__func__, L"%S: \"%S\" cannot be %d, %d, %d, %d: %s", __func__, name, left, top, right,
                             bottom, why.c_str());
    return setRectParam(name, rect);
}

int lumboSetParamP(const char* name, int x, int y)
{
    LUMBO_SETTING_EXPORT(0);
    return setParam(__func__, name, UPoint(x, y));
}

int lumboSetParamC(const char* name, int startLevel, int kneeLevel, int endLevel, int kneePosition)
{
    LUMBO_SETTING_EXPORT(0);
    // Every point of a curve is a percentage: of the curve's height for the
    // levels, of its length for the knee.
    for (const int point : {startLevel, kneeLevel, endLevel, kneePosition})
        if (point < 0 || point > 100)
            return lumbo::Refuse(__func__, L"%S: \"%S\" cannot be %d, %d, %d, %d: each point is 0 to 100 percent",
                                 __func__, name ? name : "", startLevel, kneeLevel, endLevel, kneePosition);
    return setParam(__func__, name, UCurve(startLevel, kneeLevel, endLevel, kneePosition));
}

int lumboSetParamGC(const char* name, int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7)
{
    LUMBO_SETTING_EXPORT(0);
    UGainCurve curve;
    curve.points = {p0, p1, p2, p3, p4, p5, p6, p7};
    return setParam(__func__, name, curve);
}

int lumboSetParamA(const char* name, const int* values, int count)
{
    LUMBO_SETTING_EXPORT(0);
    if (count < 0 || (count > 0 && !values))
        return lumbo::Refuse(__func__, L"%S: %d values were given for \"%S\"%s", __func__, count, name ? name : "",
                             count < 0 ? L"" : L" without the array that holds them");
    return setParam(__func__, name, std::vector<int>(values, values + count));
}

int lumboCycleParam(const char* name, int up, int wrap)
{
    LUMBO_SETTING_EXPORT(0);
    if (!name || !paramSetExportsModes())
        return setParam(__func__, name, 0);
    const auto noSuch = [name] {
        return lumbo::Refuse("lumboCycleParam", L"lumboCycleParam: no parameter that steps through its values is "
                                                L"named \"%S\"",
                             name);
    };
    if (isOneOf(name, kStringListNames)) {
        if (!stepStringParam(name, up != 0, wrap != 0))
            return noSuch();
        return std::strcmp(name, "mru filtering") == 0 ? setIntParam("b-filter type", 1) : 1;
    }
    if (std::strcmp(name, "b-sampl freq") == 0)
        return fitImageRectToSamplingFrequency(up != 0);
    if (!stepIntParam(name, up != 0, wrap != 0))
        return noSuch();
    if (isDepthName(name))
        return fitImageRectToDepth(name);
    if (isSectorName(name))
        return fitImageRectToSector(name);
    return 1;
}
