/*
 * Converts zone descriptors to and from XML attributes, and zone types to and from their
 * configuration names. Both directions of the name lookup go through one shared helper, filled
 * from the table below during static initialization; Load and Store depend on it.
 */
#include "Zones/ZoneInfo.h"

#include "foundation/kvzXMLNode.h"

// These texts are what configuration files contain, so changing one stops existing entries of that
// type from being recognised.
const EnumInfo<EZoneType> ZoneInfo::g_enumInfo[ZONE_TYPE_COUNT + 1] = {
    {ZONE_TEXT, L"Text"},
    {ZONE_NUMBER, L"Number"},
    {ZONE_CURVE, L"Curve"},
    {ZONE_STRING, L"String"},
    {ZONE_MULTI_PARAM, L"Multi Param"},
    {ZONE_BUTTON, L"Button"},
    {ZONE_MAP, L"Map"},
    {ZONE_DATE_TIME, L"Date Time"},
    {ZONE_ANNOTATION, L"Annotation"},
    {ZONE_LOG_COMP, L"Log Comp"},
    {ZONE_FOCUS, L"Focus"},
    {ZONE_SAMPLE_VOLUME_DOPPLER, L"Sample Volume Doppler"},
    {ZONE_SAMPLE_VOLUME_M, L"Sample Volume M"},
    {ZONE_RF_LINE, L"RF Line"},
    {ZONE_M_SCALE, L"M Scale"},
    {ZONE_COLOR_BOX, L"Color Box"},
    {ZONE_CINE, L"Cine"},
    {ZONE_PICTOGRAM, L"Pictogram"},
    {ZONE_MEASUREMENT_OVERLAY, L"Measurement Overlay"},
    {ZONE_MEASUREMENT_CONTROL, L"Measurement Control"},
    {ZONE_TGC, L"TGC"},
    {ZONE_SPECTRUM_SCALE, L"Spectrum Scale"},
    {ZONE_ACOUSTIC, L"Acoustic"},
    {ZONE_DOPPLER_CONTROL, L"Doppler Control"},
    {ZONE_ECG, L"ECG"},
    {ZONE_THUMBNAIL, L"Thumbnail"},
    {ZONE_CONTAINER, L"Zone Container"},
    {ZONE_GRAY_MAP, L"Gray Map"},
    {ZONE_DOPPLER_MAP, L"Doppler Map"},
    {ZONE_ANATOMICAL_LINE, L"Anatomical Line"},
    {ZONE_STATUS, L"Status"},
    {ZONE_MESSAGE, L"Message"},
    {ZONE_ELASTO_MAP, L"Elasto Map"},
    {ZONE_ELASTO_GRAPHIC, L"Elasto Graphic"},
    {ZONE_OB_DATA, L"OB Data"},
    {ZONE_GPS, L"GPS"},
    {ZONE_LIVE_CALIPERS, L"Live Calipers"},
    {ZONE_ROI, L"ROI"},
    {ZONE_VECTOR_DOPPLER_SCALE, L"Vector Doppler Scale"},
    {ZONE_BIOPSY, L"Biopsy"},
    {ZONE_MULTIGATE_PW, L"MultiGate PW"},
    {ZONE_FIBRO_GRID, L"Fibro Grid"},
    {ZONE_NOTIFICATION, L"Notification"},
    {ZONE_PANORAMIC, L"Panoramic"},
    {ZONE_EPIDURAL, L"Epidural"},
    {ZONE_OA_STATUS, L"OAStatus"},
    {ZONE_OA_MAP, L"OA Map"},
    {ZONE_DIZE_MOTOR, L"DIZE Motor"},
    {ZONE_OA_FOCUS, L"OA Focus"},
    {ZONE_OA_TECH_INFO, L"OA Tech Info"},
    {ZONE_ACOUSTIC_MI, L"AcousticMI"},
    {ZONE_ACOUSTIC_TI, L"AcousticTI"},
    {ZONE_SPEED_OF_SOUND, L"SpeedOfSound"},
    {ZONE_TYPE_COUNT, L""},
};

StringEnumHelper ZoneInfo::g_helper;
// Must stay below g_helper: statics in one source file are initialized in the order of their
// definitions, and this initializer fills the helper. Static initializers in other source files
// may run earlier and find it still empty.
bool ZoneInfo::g_initalized = ZoneInfo::StaticInit();

bool ZoneInfo::StaticInit()
{
    FillStringEnumHelper(g_helper, g_enumInfo, ZONE_TYPE_COUNT);
    return true;
}

EZoneType ZoneInfo::StringToType(const wchar_t* name)
{
    return static_cast<EZoneType>(g_helper.MapName(name));
}

const wchar_t* ZoneInfo::TypeToString(EZoneType type)
{
    return g_helper.MapValue(type);
}

bool ZoneInfo::Load(const kvzXMLNode& node)
{
    if (!node.isValid())
        return false;
    id = node.getAttributeANSI(L"id", "");
    name = node.getAttribute(L"name", L"");
    // An unknown name does not make Load fail. The type becomes -1, and Store would then write an
    // empty type in place of the original text.
    type = StringToType(node.getAttribute(L"type", L"").c_str());
    container = node.getAttributeInt(L"container", -1);
    lockOrder = node.getAttributeInt(L"lockOrder", 10);
    // Any non-zero number counts as true, so a value of 5 is stored again as 1.
    popup = node.getAttributeInt(L"popup", 0) != 0;
    // By now the other fields have been overwritten, so a false result for an empty id does not
    // mean the descriptor is unchanged.
    return !id.empty();
}

bool ZoneInfo::Store(const kvzXMLNode& node) const
{
    if (!node.isValid())
        return false;
    // The writes go through a copy: the cursor's attribute setters are not const.
    kvzXMLNode target = node;
    // The chain stops at the first failure, and attributes written before it stay in the node.
    return target.setAttribute(L"id", id) && target.setAttribute(std::wstring(L"name"), name) &&
           target.setAttribute(L"type", TypeToString(type)) && target.setAttributeInt(L"container", container) &&
           target.setAttributeInt(L"lockOrder", lockOrder) && target.setAttributeInt(L"popup", popup ? 1 : 0);
}
