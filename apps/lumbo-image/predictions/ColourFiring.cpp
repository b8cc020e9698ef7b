#include "lumbo-image/predictions/ColourFiring.h"

#include "lumbo/lumbo.h"
#include "sysutil/URect.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>

namespace lumbo_image {

namespace {

// The sequencer's clock.
constexpr double kTick = 25e-9;
constexpr int kTicksPerMicrosecond = 40;

// The rectangle's lines, set in lines of the array's elements, at the line
// density the sequencer fires them at.
URect atDensity(const LumboRect& rect, int density, int elements)
{
    URect out;
    sysutil::ConvertRect(URect(rect.left, rect.top, rect.right, rect.bottom), density, elements, out);
    return out;
}

} // namespace

ColourFiring ColourFiring::current(int elements)
{
    ColourFiring firing;
    const int density = lumboGetParam("Color Line Density");
    const int prp = lumboGetParam("Color PRP");
    const int rate = lumboGetParam("Color Sampling Freq");
    const double frameRate = lumboGetFrameRate();
    LumboRect box{};
    if (density < 2 || prp <= 0 || rate <= 0 || elements < 2 || !(frameRate > 0) ||
        !lumboGetParamR("Color Rect", &box) || box.right <= box.left)
        return firing;
    // A frame-rate limit puts its filler lines after the colour lines.
    if (lumboGetDataFrameRate() > frameRate + 1)
        return firing;
    firing.ensemble = std::max(lumboGetParam("Color Ensemble"), 1);
    firing.dummies = std::max(lumboGetParam("Color Num of Dummy Lines"), 0);
    const int period = kTicksPerMicrosecond * prp;
    const int shortest = sysutil::CalcLineDuration(box.bottom, rate, lumboGetParam("B tempo delay zero value"));
    firing.perGroup = std::max(1, sysutil::CalcFitLines(period, shortest));
    const int duration = sysutil::CeilDivide(period / firing.perGroup, 2) * 2;
    const URect converted = atDensity(box, density, elements);
    firing.firstLine = converted.left;
    firing.lines = converted.Width(true);
    firing.spacing = (elements - 1.0) / (density - 1.0);
    const int groups = sysutil::CeilDivide(firing.lines, firing.perGroup);
    firing.lineLength = duration * kTick;
    firing.groupLength = (firing.dummies + firing.ensemble * firing.perGroup) * firing.lineLength;
    // Each line lasts as long as the sequencer times it (the hardware's
    // own ticks come out of the duration it is given): the pass as long as
    // the frame rate states.
    firing.period = 1 / frameRate;
    firing.colourStart = firing.period - groups * firing.groupLength;
    firing.known = firing.colourStart >= 0;
    return firing;
}

BoardTime ColourFiring::ensembleOf(const BoardTime& shown, double line) const
{
    const double stated = shown.to - shown.from;
    if (!known || !shown.known() || !(stated > 0) || !(spacing > 0))
        return {};
    const double pass = std::round(shown.from / stated);
    const int k = std::clamp(static_cast<int>(std::lround(line / spacing)) - firstLine, 0, lines - 1);
    const int group = k / perGroup;
    const double first = pass * period + colourStart + group * groupLength + (dummies + k % perGroup) * lineLength;
    return {first, first + ((ensemble - 1) * perGroup + 1) * lineLength};
}

BoardTime ColourFiring::ensemblesAbout(const BoardTime& shown, double line) const
{
    if (!known || !(spacing > 0))
        return {};
    const double lower = std::floor(line / spacing) * spacing;
    const BoardTime a = ensembleOf(shown, lower), b = ensembleOf(shown, lower + spacing);
    if (!a.known() || !b.known())
        return {};
    return {std::min(a.from, b.from), std::max(a.to, b.to)};
}

} // namespace lumbo_image
