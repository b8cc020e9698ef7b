/*
 * Turns a zone descriptor into a new object of the matching zone class through one switch on the
 * descriptor's type. ZoneInfo::Load sets that type from text, and the whole descriptor then goes
 * to the constructor of the chosen class. The caller receives the object as a CZone pointer that
 * it owns, so it works through the base class whatever the type was. Nothing is kept between
 * calls: two calls with the same descriptor give two separate objects.
 */
#include "Zones/ZoneFactory.h"

#include "Zones/CZoneAnatomicalLine.h"
#include "Zones/CZoneAnnotations.h"
#include "Zones/CZoneBiopsy.h"
#include "Zones/CZoneEpidural.h"
#include "Zones/CZoneFibroGrid.h"
#include "Zones/CZoneGPS.h"
#include "Zones/CZoneROI.h"
#include "Zones/CZoneButton.h"
#include "Zones/CZoneColorBox.h"
#include "Zones/CZoneAcousticDisplayMI.h"
#include "Zones/CZoneAcousticDisplayTI.h"
#include "Zones/CZoneCineAdvanced.h"
#include "Zones/CZoneColorMap.h"
#include "Zones/CZoneContainer.h"
#include "Zones/CZoneCurve.h"
#include "Zones/CZoneDateTime.h"
#include "Zones/CZoneDizeMotor.h"
#include "Zones/CZoneDopplerControl.h"
#include "Zones/CZoneDopplerMap.h"
#include "Zones/CZoneECG.h"
#include "Zones/CZoneElastoGraphic.h"
#include "Zones/CZoneElastoMap.h"
#include "Zones/CZoneFocus.h"
#include "Zones/CZoneLiveCalipers.h"
#include "Zones/CZoneGrayMap.h"
#include "Zones/CZoneLogComp.h"
#include "Zones/CZoneMScale.h"
#include "Zones/CZoneMeasurementControl.h"
#include "Zones/CZoneMeasurementOverlay.h"
#include "Zones/CZoneMessage.h"
#include "Zones/CZoneMultiGate.h"
#include "Zones/CZoneMultiParam.h"
#include "Zones/CZoneNotification.h"
#include "Zones/CZoneNumber.h"
#include "Zones/CZoneOAFocus.h"
#include "Zones/CZoneOAMap.h"
#include "Zones/CZoneOAStatus.h"
#include "Zones/CZoneOATechInfo.h"
#include "Zones/CZoneOBData.h"
#include "Zones/CZonePanoramic.h"
#include "Zones/CZonePictogram.h"
#include "Zones/CZoneRFLine.h"
#include "Zones/CZoneSampleVolume.h"
#include "Zones/CZoneSpeedOfSound.h"
#include "Zones/CZoneSpectrumScale.h"
#include "Zones/CZoneStatus.h"
#include "Zones/CZoneString.h"
#include "Zones/CZoneTGC.h"
#include "Zones/CZoneText.h"
#include "Zones/CZoneThumbnail.h"
#include "Zones/CZoneVecDopScale.h"

// For a new zone type to be reachable from configuration, it needs a row in ZoneInfo::g_enumInfo
// so that its name maps to the enumerator, a case here, and the header of its class, which must be
// complete for new. ZONE_TYPE_COUNT sizes that table, so it has to grow with the rows.
ZoneFactory::ZonePtr ZoneFactory::CreateZoneObject(const ZoneInfo& info)
{
    // The default label also takes any enumerator that has no case, so a forgotten type shows up
    // as an empty pointer at run time and not as a build error.
    switch (info.type) {
    // The feature zones.
    case ZONE_CINE:
        // The unique_ptr constructor taking a raw pointer is explicit, so each return names
        // ZonePtr. From there on DestroyWnd releases the object in place of a plain delete. If the
        // zone's constructor throws, no ZonePtr exists yet and the new expression frees the memory
        // itself.
        return ZonePtr(new CZoneCineAdvanced(info));
    case ZONE_ECG:
        return ZonePtr(new CZoneECG(info));
    case ZONE_THUMBNAIL:
        return ZonePtr(new CZoneThumbnail(info));
    case ZONE_TEXT:
        return ZonePtr(new CZoneText(info));
    case ZONE_STRING:
        return ZonePtr(new CZoneString(info));
    case ZONE_DATE_TIME:
        return ZonePtr(new CZoneDateTime(info));
    case ZONE_MESSAGE:
        return ZonePtr(new CZoneMessage(info));
    case ZONE_OB_DATA:
        return ZonePtr(new CZoneOBData(info));
    case ZONE_BUTTON:
        return ZonePtr(new CZoneButton(info));
    case ZONE_CONTAINER:
        return ZonePtr(new CZoneContainer(info));
    case ZONE_STATUS:
        return ZonePtr(new CZoneStatus(info));
    case ZONE_NOTIFICATION:
        return ZonePtr(new CZoneNotification(info));
    case ZONE_NUMBER:
        return ZonePtr(new CZoneNumber(info));
    case ZONE_MULTI_PARAM:
        return ZonePtr(new CZoneMultiParam(info));
    case ZONE_DOPPLER_CONTROL:
        return ZonePtr(new CZoneDopplerControl(info));
    case ZONE_SPEED_OF_SOUND:
        return ZonePtr(new CZoneSpeedOfSound(info));
    // The map bars, scales, curves and graphics.
    case ZONE_CURVE:
        return ZonePtr(new CZoneCurve(info));
    case ZONE_MAP:
        // Only the plain map type gets this class; the grey, Doppler, elasto and OA maps have
        // cases and classes of their own.
        return ZonePtr(new CZoneColorMap(info));
    case ZONE_LOG_COMP:
        return ZonePtr(new CZoneLogComp(info));
    case ZONE_M_SCALE:
        return ZonePtr(new CZoneMScale(info));
    case ZONE_TGC:
        return ZonePtr(new CZoneTGC(info));
    case ZONE_SPECTRUM_SCALE:
        return ZonePtr(new CZoneSpectrumScale(info));
    case ZONE_GRAY_MAP:
        return ZonePtr(new CZoneGrayMap(info));
    case ZONE_DOPPLER_MAP:
        return ZonePtr(new CZoneDopplerMap(info));
    case ZONE_ELASTO_MAP:
        return ZonePtr(new CZoneElastoMap(info));
    case ZONE_ELASTO_GRAPHIC:
        return ZonePtr(new CZoneElastoGraphic(info));
    case ZONE_VECTOR_DOPPLER_SCALE:
        return ZonePtr(new CZoneVecDopScale(info));
    // The zones over the image.
    case ZONE_FOCUS:
        return ZonePtr(new CZoneFocus(info));
    case ZONE_COLOR_BOX:
        return ZonePtr(new CZoneColorBox(info));
    // Both sample volume types share one class. The descriptor passed on still carries the type,
    // which is what tells the two apart.
    case ZONE_SAMPLE_VOLUME_DOPPLER:
    case ZONE_SAMPLE_VOLUME_M:
        return ZonePtr(new CZoneSampleVolume(info));
    case ZONE_RF_LINE:
        return ZonePtr(new CZoneRFLine(info));
    case ZONE_MULTIGATE_PW:
        return ZonePtr(new CZoneMultiGate(info));
    case ZONE_ANATOMICAL_LINE:
        return ZonePtr(new CZoneAnatomicalLine(info));
    case ZONE_ROI:
        return ZonePtr(new CZoneROI(info));
    case ZONE_BIOPSY:
        return ZonePtr(new CZoneBiopsy(info));
    case ZONE_FIBRO_GRID:
        return ZonePtr(new CZoneFibroGrid(info));
    case ZONE_EPIDURAL:
        return ZonePtr(new CZoneEpidural(info));
    case ZONE_ANNOTATION:
        return ZonePtr(new CZoneAnnotations(info));
    case ZONE_PICTOGRAM:
        return ZonePtr(new CZonePictogram(info));
    case ZONE_MEASUREMENT_CONTROL:
        return ZonePtr(new CZoneMeasurementControl(info));
    case ZONE_MEASUREMENT_OVERLAY:
        return ZonePtr(new CZoneMeasurementOverlay(info));
    case ZONE_LIVE_CALIPERS:
        return ZonePtr(new CZoneLiveCalipers(info));
    case ZONE_PANORAMIC:
        return ZonePtr(new CZonePanoramic(info));
    case ZONE_GPS:
        return ZonePtr(new CZoneGPS(info));
    // The opto-acoustic and breast-scanner zones.
    case ZONE_OA_STATUS:
        return ZonePtr(new CZoneOAStatus(info));
    case ZONE_OA_MAP:
        return ZonePtr(new CZoneOAMap(info));
    case ZONE_DIZE_MOTOR:
        return ZonePtr(new CZoneDizeMotor(info));
    case ZONE_OA_FOCUS:
        return ZonePtr(new CZoneOAFocus(info));
    case ZONE_OA_TECH_INFO:
        return ZonePtr(new CZoneOATechInfo(info));
    // The acoustic output indices.
    case ZONE_ACOUSTIC:
        // No include above names this class, so its definition arrives through one of the other
        // headers; removing the MI or TI header can break this case.
        return ZonePtr(new CZoneAcousticDisplay(info));
    case ZONE_ACOUSTIC_MI:
        return ZonePtr(new CZoneAcousticDisplayMI(info));
    case ZONE_ACOUSTIC_TI:
        return ZonePtr(new CZoneAcousticDisplayTI(info));
    default:
        // Reached with the -1 that StringToType gives for an unknown name, and with
        // ZONE_TYPE_COUNT itself; each of the 53 named types has a case. Callers must test the
        // pointer before using it.
        return ZonePtr();
    }
}
