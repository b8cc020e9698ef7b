/*
 * Connects class names to functions that create the matching measuring tools, so that the factory
 * can build a tool from a string. Registration runs once by itself while this file's globals are
 * initialised, before anything asks for a tool by name at run time. A new tool needs its header
 * here and one entry in the list. The names are plain strings that the compiler does not compare
 * with the template argument beside them.
 */
#include "Measurements/CaliperToolClasses.h"

#include "Measurements/C1DistVolume.h"
#include "Measurements/CBDiamReduction.h"
#include "Measurements/C2LineAngle.h"
#include "Measurements/C3PointAngle.h"
#include "Measurements/CAreaReductionEllipseEllipse.h"
#include "Measurements/CAreaReductionTraceEllipse.h"
#include "Measurements/CAreaReductionTraceTrace.h"
#include "Measurements/CBDistance.h"
#include "Measurements/CCurvedDistance.h"
#include "Measurements/CDiameterEllipse.h"
#include "Measurements/CEllipseArea.h"
#include "Measurements/CEllipseVolume.h"
#include "Measurements/CMDiamReduction.h"
#include "Measurements/CHipAngle.h"
#include "Measurements/CMeasurementFactory.h"
#include "Measurements/CMultiLineDistance.h"
#include "Measurements/CPisa.h"
#include "Measurements/CPointsArea.h"
#include "Measurements/CRectArea.h"
#include "Measurements/CSimpsonsTrace.h"
#include "Measurements/CSphereVolume.h"
#include "Measurements/CStrainRatio.h"
#include "Measurements/CTraceArea.h"
#include "Measurements/CAcceleration.h"
#include "Measurements/CHeartRate.h"
#include "Measurements/CMDistance.h"
#include "Measurements/CRTSAMmt.h"
#include "Measurements/CSpectrumRange.h"
#include "Measurements/CSpectrumTracePoints.h"
#include "Measurements/CSpectrumTraceSmooth.h"
#include "Measurements/CTimeMmt.h"
#include "Measurements/CTimeSlope.h"
#include "Measurements/CVecAngleMmt.h"
#include "Measurements/CVelocity1Mmt.h"
#include "Measurements/CVelocity2Mmt.h"

namespace {

// Gives every default-constructible tool the same creator signature. The bool is unnamed because
// these tools take no line style, so the caller's choice has no effect on them. The object comes
// from new and is returned as a raw pointer, which leaves its release to the receiving side.
template <typename Tool>
CMeasurement* make(bool)
{
    return new Tool();
}

} // namespace

// Each name appears once in the list. Keep it that way, and keep a name stable once something
// outside refers to it, since a lookup has nothing but the string to go by.
void RegisterCaliperToolClasses()
{
    CMeasurementFactory::RegisterClass("CBDistance", &make<CBDistance>);
    CMeasurementFactory::RegisterClass("CEllipseArea", &make<CEllipseArea>);
    // The one entry that passes the flag on, as the constructor of this tool needs it. The
    // explicit return type gives the lambda the same signature as make; without it the lambda
    // would return a CTraceArea pointer.
    CMeasurementFactory::RegisterClass("CTraceArea", [](bool solid) -> CMeasurement* { return new CTraceArea(solid); });
    CMeasurementFactory::RegisterClass("CCurvedDistance", &make<CCurvedDistance>);
    CMeasurementFactory::RegisterClass("C1DistVolume", &make<C1DistVolume>);
    CMeasurementFactory::RegisterClass("CMultiLineDistance", &make<CMultiLineDistance>);
    CMeasurementFactory::RegisterClass("CSphereVolume", &make<CSphereVolume>);
    CMeasurementFactory::RegisterClass("CEllipseVolume", &make<CEllipseVolume>);
    CMeasurementFactory::RegisterClass("CPisa", &make<CPisa>);
    CMeasurementFactory::RegisterClass("CRectArea", &make<CRectArea>);
    CMeasurementFactory::RegisterClass("CStrainRatio", &make<CStrainRatio>);
    CMeasurementFactory::RegisterClass("CPointsArea", &make<CPointsArea>);
    CMeasurementFactory::RegisterClass("CBDiamReduction", &make<CBDiamReduction>);
    CMeasurementFactory::RegisterClass("CMDiamReduction", &make<CMDiamReduction>);
    CMeasurementFactory::RegisterClass("CDiameterEllipse", &make<CDiameterEllipse>);
    CMeasurementFactory::RegisterClass("C2LineAngle", &make<C2LineAngle>);
    CMeasurementFactory::RegisterClass("C3PointAngle", &make<C3PointAngle>);
    CMeasurementFactory::RegisterClass("CHipAngle", &make<CHipAngle>);
    CMeasurementFactory::RegisterClass("CSimpsonsTrace", &make<CSimpsonsTrace>);
    CMeasurementFactory::RegisterClass("CAreaReductionEllipseEllipse", &make<CAreaReductionEllipseEllipse>);
    CMeasurementFactory::RegisterClass("CAreaReductionTraceTrace", &make<CAreaReductionTraceTrace>);
    CMeasurementFactory::RegisterClass("CAcceleration", &make<CAcceleration>);
    CMeasurementFactory::RegisterClass("CHeartRate", &make<CHeartRate>);
    CMeasurementFactory::RegisterClass("CMDistance", &make<CMDistance>);
    CMeasurementFactory::RegisterClass("CRTSAMmt", &make<CRTSAMmt>);
    CMeasurementFactory::RegisterClass("CSpectrumRange", &make<CSpectrumRange>);
    CMeasurementFactory::RegisterClass("CSpectrumTracePoints", &make<CSpectrumTracePoints>);
    CMeasurementFactory::RegisterClass("CSpectrumTraceSmooth", &make<CSpectrumTraceSmooth>);
    CMeasurementFactory::RegisterClass("CTimeMmt", &make<CTimeMmt>);
    CMeasurementFactory::RegisterClass("CTimeSlope", &make<CTimeSlope>);
    CMeasurementFactory::RegisterClass("CVecAngleMmt", &make<CVecAngleMmt>);
    CMeasurementFactory::RegisterClass("CVelocity1Mmt", &make<CVelocity1Mmt>);
    CMeasurementFactory::RegisterClass("CVelocity2Mmt", &make<CVelocity2Mmt>);
    CMeasurementFactory::RegisterClass("CAreaReductionTraceEllipse", &make<CAreaReductionTraceEllipse>);
}

namespace {
// The comma expression exists for its call; the true merely gives the constant a value.
// Initialisation order between source files is not fixed, so the factory has to be ready to accept
// entries before main starts.
[[maybe_unused]] const bool caliperClassesRegistered = (RegisterCaliperToolClasses(), true);
} // namespace
