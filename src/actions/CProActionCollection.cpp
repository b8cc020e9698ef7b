/*
 * Turns compiled-in tables into lookups between the numbers and names of actions, modes and small
 * enums. InitStatic fills the static containers in one pass, with FillActionType building the name
 * map and name list of one action type; its call initialises the last static member, so the
 * containers exist by then. Afterwards the getters only search, and a key without an entry yields
 * a fixed fallback, not a new entry. Tables, literal lists and enums must agree in numbering,
 * because casts and positions link them without a check.
 */
#include "actions/CProActionCollection.h"

#include <iterator>

namespace {

// Has static storage, so MapAction can return its address for an unknown type and the caller may
// keep it like a name.
const wchar_t kEmpty[] = L"";

// Requests the program raises itself. MapAction knows them, but they are
// added after the name list of type 0 is made, so no list offers them to the
// operator. 1026 and 1027 are not used.
constexpr EnumInfo<ApplicationAction> kInternalActions[] = {
    {ApplicationAction(1024), L"Internal: Reload Console Detected"},
    {ApplicationAction(1025), L"Internal: Recall Setup"},
    {ApplicationAction(1028), L"Internal: Select Probe Connector"},
    {ApplicationAction(1029), L"Internal: Center Cursor"},
    {ApplicationAction(1030), L"Internal: Lock Zones"},
    {ApplicationAction(1031), L"Internal: Unlock Zones"},
    {ApplicationAction(1032), L"Internal: Reload Thumbnails"},
    {ApplicationAction(1033), L"Internal: Activate Research Menus"},
    {ApplicationAction(1034), L"Internal: 3D Sweep Complete"},
    {ApplicationAction(1035), L"Internal: AutoFreeze"},
    {ApplicationAction(1036), L"Internal: Refresh Favorite Presets"},
};

// The zone actions that the 3-D view carries out itself while it is active.
struct Zone3DPair {
    EZoneAction zone;
    ThreeDCommand command;
};

// Looked up by zone number, so the order of the rows is free, but each zone may appear once:
// InitStatic assigns row by row, and a later duplicate would replace the earlier command. Several
// zones may share a command, since nothing maps back.
constexpr Zone3DPair kZone3DPairs[] = {
    {EZoneAction(30), ThreeDCommand(184)},  // Arrow Clear -> Delete Annotation Arrows
    {EZoneAction(31), ThreeDCommand(125)},  // Annotate Clear -> Clear Annotations
    {EZoneAction(32), ThreeDCommand(185)},  // Annotate Delete Last -> Delete Last Annotation
    {EZoneAction(33), ThreeDCommand(186)},  // Annotate Insert By Index -> Insert Annotation By Index
    {EZoneAction(34), ThreeDCommand(187)},  // Annotate Insert By String -> Insert Annotation By String
    {EZoneAction(71), ThreeDCommand(188)},  // Annotate Set Home -> Annotations Set Home
    {EZoneAction(238), ThreeDCommand(189)}, // Annotate Go Home -> Annotations Go Home
    {EZoneAction(260), ThreeDCommand(190)}, // Arrow Delete -> Delete Annotation Arrow
    {EZoneAction(62), ThreeDCommand(192)},  // Pict Next -> Increase Pictogram
    {EZoneAction(253), ThreeDCommand(193)}, // Pict Set -> Set Pictogram
    {EZoneAction(61), ThreeDCommand(194)},  // Pict Hide -> Hide Pictograms
    {EZoneAction(241), ThreeDCommand(195)}, // Pict Rotate CW -> Rotate Pictogram Clockwise
    {EZoneAction(242), ThreeDCommand(196)}, // Pict Rotate CCW -> Rotate Pictogram Counter-Clockwise
    {EZoneAction(73), ThreeDCommand(96)},   // Mmt Delete -> Delete Measurement
    {EZoneAction(74), ThreeDCommand(126)},  // Mmt Clear All -> Clear All Measurements
    {EZoneAction(20), ThreeDCommand(79)},   // Zoom Inc -> Zoom Inc
    {EZoneAction(21), ThreeDCommand(80)},   // Zoom Dec -> Zoom Dec
    {EZoneAction(81), ThreeDCommand(92)},   // Mmt Caliper Set -> Set Caliper
    {EZoneAction(83), ThreeDCommand(93)},   // Mmt Caliper Next -> Next Caliper
    {EZoneAction(82), ThreeDCommand(94)},   // Mmt Caliper Update -> Update Caliper
    {EZoneAction(84), ThreeDCommand(95)},   // Mmt Finish -> Finish Measurement
};

// Adds names with their values 0, 1, 2, ... in order.
template <std::size_t N>
void FillInOrder(StringEnumHelper& table, const wchar_t* const (&names)[N])
{
    // The position is the value, so a name inserted in the middle of a list renumbers the names
    // after it, and the matching enum has to change with it.
    for (std::size_t i = 0; i < N; ++i)
        table.AddEnumValue(names[i], static_cast<int>(i));
}

// Searches with find and not with operator[], which would insert a missing key and so turn a
// lookup into a write on a map shared between threads.
template <typename Key, typename Value>
Value FindOr(const std::map<Key, Value>& map, Key key, Value absent)
{
    const auto it = map.find(key);
    return it == map.end() ? absent : it->second;
}

} // namespace

// The numbers here are the keys under which InitStatic files the action tables, so a new type
// needs a row here and its own FillActionType call there.
constinit const EnumInfo<ActionType> CProActionCollection::g_ActionTypes[ActionTypeCount + 1] = {
    {ActionType(0), L"Application"},    {ActionType(1), L"Zone"},
    {ActionType(2), L"3D"},             {ActionType(3), L"Patient Review"},
    {ActionType(4), L"Report Viewer"},  {ActionType(5), L"Patient"},
    {ActionType(6), L"Select Layout"},  {ActionType(7), L"QTovix Patient"},
    {ActionType(8), L"Strategy"},       {ActionType(9), L""},
};

// Read in both directions: mode 4 gives action 12 through m_mapModeAction, and action 12 gives
// mode 4 through m_mapActionMode. Each action appears in one row only, which keeps the way back
// unambiguous.
constinit const CProActionCollection::ModeInfo CProActionCollection::g_modeActionList[imagingModeCount + 1] = {
    {imagingMode(0), ApplicationAction(8), L"B"},
    {imagingMode(1), ApplicationAction(9), L"M"},
    {imagingMode(2), ApplicationAction(10), L"Color Doppler"},
    {imagingMode(3), ApplicationAction(11), L"Pulsed Wave Doppler"},
    {imagingMode(4), ApplicationAction(12), L"Triplex"},
    {imagingMode(5), ApplicationAction(39), L"Panoramic"},
    {imagingMode(6), ApplicationAction(22), L"Dual B"},
    {imagingMode(7), ApplicationAction(23), L"Quad B"},
    {imagingMode(8), ApplicationAction(24), L"Compound"},
    {imagingMode(9), ApplicationAction(27), L"Dual Color"},
    {imagingMode(10), ApplicationAction(31), L"Dual Compound"},
    {imagingMode(11), ApplicationAction(32), L"Continuous Wave Doppler"},
    {imagingMode(12), ApplicationAction(43), L"Color Split"},
    {imagingMode(13), ApplicationAction(37), L"4D"},
    {imagingMode(14), ApplicationAction(20), L"Triplex CW"},
    {imagingMode(15), ApplicationAction(44), L"Color M"},
    {imagingMode(16), ApplicationAction(1), L"Elastography"},
    {imagingMode(17), ApplicationAction(70), L"Anatomical M"},
    {imagingMode(18), ApplicationAction(73), L"Elastography Comparative"},
    {imagingMode(19), ApplicationAction(81), L"Vector Doppler"},
    {imagingMode(20), ApplicationAction(100), L"Biplane"},
    {imagingMode(21), ApplicationAction(115), L"Fibro"},
    {imagingMode(22), ApplicationAction(121), L"Reslice 3D"},
    {imagingMode(23), ApplicationAction(122), L"OA"},
    {imagingMode(24), ApplicationAction(123), L"Contrast"},
    {imagingMode(25), ApplicationAction(140), L"Hex OA"},
    {imagingMode(26), ApplicationAction(143), L"Quad OA"},
    {imagingMode(27), ApplicationAction(144), L"GPS Tagged Volume Capture"},
    {imagingMode(28), ApplicationAction(152), L""},
};

constinit const EnumInfo<UserMode> CProActionCollection::g_userModeList[UserModeCount + 1] = {
    {UserMode(0), L"Imaging"},          {UserMode(1), L"Measurements"},
    {UserMode(2), L"Text"},             {UserMode(3), L"Arrows"},
    {UserMode(4), L"Pictograms"},       {UserMode(5), L"3D ROI Placement"},
    {UserMode(6), L"GPS Marker Placement"}, {UserMode(7), L"RoiBox"},
    {UserMode(8), L""},
};

// Constructed in this order, then filled by InitStatic below, all while the
// library loads and before any library linked against it starts.
CProActionCollection::NameList CProActionCollection::m_saActionType;
StringEnumHelper CProActionCollection::m_mapTypes;
// Keyed by type first because action numbers repeat between types: 20 selects mode 14 as an
// application action, but is Zoom Inc as a zone action.
std::map<ActionType, StringEnumHelper> CProActionCollection::m_mapMap;
// Holds addresses of the static lists defined further down. They are stored by InitStatic, after
// those lists are constructed.
std::map<ActionType, CProActionCollection::NameList*> CProActionCollection::m_saMap;
StringEnumHelper CProActionCollection::m_modeNames;
StringEnumHelper CProActionCollection::m_userModes;
StringEnumHelper CProActionCollection::m_guiControl;
StringEnumHelper CProActionCollection::m_panelUpdate;
StringEnumHelper CProActionCollection::m_actionState;
StringEnumHelper CProActionCollection::m_anchorType;
std::map<imagingMode, ApplicationAction> CProActionCollection::m_mapModeAction;
// The inverse of m_mapModeAction, derived from it in InitStatic and not maintained separately.
std::map<ApplicationAction, imagingMode> CProActionCollection::m_mapActionMode;
std::map<EZoneAction, ThreeDCommand> CProActionCollection::m_zone3DMap;
CProActionCollection::NameList CProActionCollection::m_saAppAction;
CProActionCollection::NameList CProActionCollection::m_saZoneAction;
CProActionCollection::NameList CProActionCollection::m_sa3DCmd;
CProActionCollection::NameList CProActionCollection::m_saRvwAction;
CProActionCollection::NameList CProActionCollection::m_saReportAction;
CProActionCollection::NameList CProActionCollection::m_saPatientDlgAction;
CProActionCollection::NameList CProActionCollection::m_saLayoutAction;
CProActionCollection::NameList CProActionCollection::m_saQTovixPatientAction;
CProActionCollection::NameList CProActionCollection::m_saStrategyAction;
// Must stay the last definition. Static members of one source file are initialised in order of
// definition, so a container placed below this line would be filled before its constructor had
// run.
bool CProActionCollection::m_initialised = CProActionCollection::InitStatic();

// T is deduced from both the table and the count, so pairing a table with the count of another
// enum does not compile. The list is passed by reference and its address is kept, so it has to
// outlive the lookups; a local list would leave m_saMap dangling.
template <typename T>
void CProActionCollection::FillActionType(ActionType type, const EnumInfo<T>* table, T count, NameList& names)
{
    // Started afresh, so that a second run does not list the internal actions
    // that the first one added to type 0 after making its list.
    StringEnumHelper& map = m_mapMap[type];
    map = StringEnumHelper();
    FillStringEnumHelper(map, table, count);
    map.FillStringArray(names);
    m_saMap[type] = &names;
}

// Returns a value only so that it can serve as the initialiser of m_initialised, which is what
// makes it run at load time.
bool CProActionCollection::InitStatic()
{
    // Values follow from the position: show is 0, showWhenOpen is 3 and showToggle is 8, to be
    // cast to EGUIControl unchanged.
    FillInOrder(m_guiControl, {L"show", L"hide", L"showWhenChecked", L"showWhenOpen", L"showWhenClosed",
                               L"hideWhenChecked", L"hideWhenClosed", L"hideWhenOpen", L"showToggle"});
    FillInOrder(m_panelUpdate, {L"appChanged", L"probeChanged"});
    // text must stay first: IActionStateConsumer sends text keys and state keys through separate
    // channels, and the number obtained here decides which of them a key belongs to.
    FillInOrder(m_actionState, {L"text", L"check", L"visible", L"enable", L"highlight"});
    FillInOrder(m_anchorType, {L"side", L"center"});

    // Stops at the row whose mode equals the count, not at the array's size. That row has to stay
    // last, since rows behind it would be skipped, and without it the loop would run past the
    // array.
    for (const ModeInfo* row = g_modeActionList; row->mode != imagingModeCount; ++row) {
        m_modeNames.AddEnumValue(row->name, row->mode);
        m_mapModeAction[row->mode] = row->action;
    }
    // Walked in increasing mode order: were two modes to share an action, the
    // higher mode would win.
    for (const auto& [mode, action] : m_mapModeAction)
        m_mapActionMode[action] = mode;

    FillStringEnumHelper(m_userModes, g_userModeList, UserModeCount);
    FillStringEnumHelper(m_mapTypes, g_ActionTypes, ActionTypeCount);
    // Needs the line above it: the list is drawn from the names already in m_mapTypes.
    m_mapTypes.FillStringArray(m_saActionType);

    // The number and the table must match the row in g_ActionTypes; type 3, for example, is
    // Patient Review and takes the review table.
    FillActionType(ActionType(0), g_ActionList, ApplicationActionCount, m_saAppAction);
    // Has to follow the call for type 0, which resets that type's map and would discard these
    // entries. Afterwards 1029 maps to Internal: Center Cursor, while GetSA for type 0 does not
    // show it.
    for (const auto& row : kInternalActions)
        m_mapMap[ActionType(0)].AddEnumValue(row.name, row.value);

    FillActionType(ActionType(1), g_zoneActionList, EZoneActionCount, m_saZoneAction);
    FillActionType(ActionType(2), g_3DActionList, ThreeDCommandCount, m_sa3DCmd);
    FillActionType(ActionType(3), g_reviewActionList, ReviewCommandCount, m_saRvwAction);
    FillActionType(ActionType(4), g_reportActionList, ReportCommandCount, m_saReportAction);
    FillActionType(ActionType(5), g_patientActionList, PatientDlgCommandCount, m_saPatientDlgAction);
    FillActionType(ActionType(6), g_layoutActionList, LayoutActionCount, m_saLayoutAction);
    FillActionType(ActionType(7), g_qTovixActionList, QTovixPatientDlgActionCount, m_saQTovixPatientAction);
    FillActionType(ActionType(8), g_strategyActionList, StrategyCommandCount, m_saStrategyAction);

    for (const auto& pair : kZone3DPairs)
        m_zone3DMap[pair.zone] = pair.command;
    return true;
}

// Gives -1 for an unknown type as well as for an unknown name, so the caller cannot tell the two
// apart.
int CProActionCollection::MapAction(ActionType type, const wchar_t* name)
{
    const auto it = m_mapMap.find(type);
    return it == m_mapMap.end() ? -1 : it->second.MapName(name);
}

const wchar_t* CProActionCollection::MapAction(ActionType type, int id)
{
    const auto it = m_mapMap.find(type);
    return it == m_mapMap.end() ? kEmpty : it->second.MapValue(id);
}

// An unknown name becomes ActionType(-1). No map is filed under that key, so passing the result on
// to MapAction gives -1 again and GetSA gives null.
ActionType CProActionCollection::MapActionType(const wchar_t* name)
{
    return ActionType(m_mapTypes.MapName(name));
}

const wchar_t* CProActionCollection::MapActionType(ActionType type)
{
    return m_mapTypes.MapValue(type);
}

// The template arguments are spelled out because nullptr has its own type, and deducing Value from
// it would conflict with NameList*. The list stays owned by this class.
const CProActionCollection::NameList* CProActionCollection::GetSA(ActionType type)
{
    return FindOr<ActionType, NameList*>(m_saMap, type, nullptr);
}

const CProActionCollection::NameList* CProActionCollection::GetActionTypeSA()
{
    return &m_saActionType;
}

imagingMode CProActionCollection::GetMode(const wchar_t* name)
{
    return imagingMode(m_modeNames.MapName(name));
}

const wchar_t* CProActionCollection::GetModeName(imagingMode mode)
{
    return m_modeNames.MapValue(mode);
}

// The fallback differs from that of GetActionMode: test against ApplicationActionCount here, not
// against -1. Every mode in the table has an action, so the fallback appears only for a value
// outside it.
ApplicationAction CProActionCollection::GetModeAction(imagingMode mode)
{
    return FindOr(m_mapModeAction, mode, ApplicationActionCount);
}

// Most actions select no mode, so -1 is an ordinary answer here: action 12 gives mode 4, action 2
// gives -1.
imagingMode CProActionCollection::GetActionMode(ApplicationAction action)
{
    return FindOr(m_mapActionMode, action, imagingMode(-1));
}

// IActionHandler::HandleAction uses this to redirect zone actions: zone 20 gives command 79, while
// zone 22 has no row and gives -1, which leaves the action with the zone handler.
ThreeDCommand CProActionCollection::Get3DCommand(EZoneAction action)
{
    return FindOr(m_zone3DMap, action, ThreeDCommand(-1));
}

UserMode CProActionCollection::GetUserMode(const wchar_t* name)
{
    return UserMode(m_userModes.MapName(name));
}

const wchar_t* CProActionCollection::GetUserModeName(UserMode mode)
{
    return m_userModes.MapValue(mode);
}

EGUIControl CProActionCollection::GetGUIControl(const wchar_t* name)
{
    return EGUIControl(m_guiControl.MapName(name));
}

const wchar_t* CProActionCollection::GetGUIControlName(EGUIControl control)
{
    return m_guiControl.MapValue(control);
}

EPanelUpdate CProActionCollection::GetPanelUpdate(const wchar_t* name)
{
    return EPanelUpdate(m_panelUpdate.MapName(name));
}

const wchar_t* CProActionCollection::GetPanelUpdateName(EPanelUpdate update)
{
    return m_panelUpdate.MapValue(update);
}

// visible gives 2, for example. An unknown name gives -1, which is none of the five kinds, so
// check it before building a key from it.
ActionStateType CProActionCollection::GetActionStateType(const wchar_t* name)
{
    return ActionStateType(m_actionState.MapName(name));
}

const wchar_t* CProActionCollection::GetActionStateName(ActionStateType type)
{
    return m_actionState.MapValue(type);
}

// side gives 0 and center gives 1; Center with a capital gives -1.
AnchorType CProActionCollection::GetAnchorType(const wchar_t* name)
{
    return AnchorType(m_anchorType.MapName(name));
}

const wchar_t* CProActionCollection::GetAnchorName(AnchorType anchor)
{
    return m_anchorType.MapValue(anchor);
}
