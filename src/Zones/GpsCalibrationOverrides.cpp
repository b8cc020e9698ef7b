/*
 * Converts integer zone variables into calibration units and then writes them into a probe
 * calibration. The two steps are separate: read fills a plain value object, and applyTo can put it
 * into any calibration later.
 */
#include "Zones/GpsCalibrationOverrides.h"

#include "gps/CProbeCalibration.h"

GpsCalibrationOverrides GpsCalibrationOverrides::read(const std::function<int(const char*, int)>& value)
{
    GpsCalibrationOverrides o;
    // The divisor is a double, so the fraction survives: 1050 gives 1.05, where integer division
    // would give 1. The default of 1000 gives a factor of 1.
    o.axialFactor = static_cast<float>(value("GPS Scale Factor", 1000) / 1000.0);
    o.ga21AxialFactor = static_cast<float>(value("GPS 21 Scale Factor", 1000) / 1000.0);
    o.upOffset = static_cast<float>(value("GPS Up Offset", 0) / 100.0);
    o.ga21UpOffset = static_cast<float>(value("GPS 21 Up Offset", 0) / 100.0);
    o.useCompensation = value("GPS Use Compensation", 1);
    o.compensationValue = static_cast<float>(value("GPS Compensation Value", 0) / 100.0);
    o.compensationStart = value("GPS Compensation Start", 90);
    o.compensationFull = value("GPS Compensation Full", 120);
    o.compStartA = value("GPS Comp Start A Value", 0);
    o.compStartE = value("GPS Comp Start E Value", 0);
    o.compEndA = value("GPS Comp End A Value", 0);
    o.compEndE = value("GPS Comp End E Value", 0);
    o.useTransform = value("Use Transform Matrix", 1);
    return o;
}

void GpsCalibrationOverrides::applyTo(CProbeCalibration& c, bool transmitterFlag) const
{
    // Every setter is called, even for values left at their defaults, so an unset variable still
    // replaces what the calibration held.
    c.setAxialOffsetFactor(axialFactor);
    c.setGa21AxialOffsetFactor(ga21AxialFactor);
    // The two up offsets go to different needles: the ga21 value to the nerve needle, the general
    // one to the others.
    c.setNerveNeedleUpOffset(ga21UpOffset);
    c.setOtherNeedleUpOffset(upOffset);
    c.setUseTransform(useTransform);
    c.setUseCompensation(useCompensation);
    c.setBMRTFlag(transmitterFlag);
    c.setCompensationValue(compensationValue);
    c.setCompensationStart(compensationStart);
    c.setCompensationFull(compensationFull);
    c.setCompStartAValue(compStartA);
    c.setCompEndAValue(compEndA);
    c.setCompStartEValue(compStartE);
    c.setCompEndEValue(compEndE);
}
