#pragma once

#include "actions/ActionEnums.h"
#include "sysutil/EnumInfo.h"
#include "sysutil/StringEnumHelper.h"

#include <map>
#include <vector>

// The dictionary of actions: every action type and every action's fixed
// English name, the imaging modes and the actions that select them, the user
// modes, a few small enums of the touch-screen layouts and of the action
// feedback, and the zone actions that stand for 3-D commands.
//
// Everything is static. The tables are compiled in and turned into lookups
// while the library loads; afterwards every operation only reads, so any
// thread may call them without a lock. Names match exactly (case and blanks
// count); an absent name gives -1 and an absent value the empty text. The
// returned names are static texts that live as long as the library.
class CProActionCollection {
public:
    using NameList = std::vector<const wchar_t*>;

    struct ModeInfo {
        imagingMode mode;
        ApplicationAction action;
        const wchar_t* name;
    };

    CProActionCollection() = delete;

    // Builds every lookup; a second run rebuilds the same contents.
    static bool InitStatic();

    static int MapAction(ActionType type, const wchar_t* name);
    static const wchar_t* MapAction(ActionType type, int id);
    static ActionType MapActionType(const wchar_t* name);
    static const wchar_t* MapActionType(ActionType type);

    // The type's action names in name order; null for a type other than 0 to 8.
    // The internal application actions are not listed.
    static const NameList* GetSA(ActionType type);
    static const NameList* GetActionTypeSA();

    static imagingMode GetMode(const wchar_t* name);
    static const wchar_t* GetModeName(imagingMode mode);
    // ApplicationActionCount when no action selects the mode.
    static ApplicationAction GetModeAction(imagingMode mode);
    // -1 when the action selects no mode.
    static imagingMode GetActionMode(ApplicationAction action);
    // -1 unless the zone action is one of the few with a 3-D counterpart.
    static ThreeDCommand Get3DCommand(EZoneAction action);

    static UserMode GetUserMode(const wchar_t* name);
    static const wchar_t* GetUserModeName(UserMode mode);
    static EGUIControl GetGUIControl(const wchar_t* name);
    static const wchar_t* GetGUIControlName(EGUIControl control);
    static EPanelUpdate GetPanelUpdate(const wchar_t* name);
    static const wchar_t* GetPanelUpdateName(EPanelUpdate update);
    static ActionStateType GetActionStateType(const wchar_t* name);
    static const wchar_t* GetActionStateName(ActionStateType type);
    static AnchorType GetAnchorType(const wchar_t* name);
    static const wchar_t* GetAnchorName(AnchorType anchor);

private:
    // Each table runs from 0 without gaps and ends with a row whose value is
    // the count and whose name is empty; that row is not a member.
    static const EnumInfo<ActionType> g_ActionTypes[ActionTypeCount + 1];
    static const ModeInfo g_modeActionList[imagingModeCount + 1];
    static const EnumInfo<UserMode> g_userModeList[UserModeCount + 1];
    static const EnumInfo<ApplicationAction> g_ActionList[ApplicationActionCount + 1];
    static const EnumInfo<EZoneAction> g_zoneActionList[EZoneActionCount + 1];
    static const EnumInfo<ThreeDCommand> g_3DActionList[ThreeDCommandCount + 1];
    static const EnumInfo<ReviewCommand> g_reviewActionList[ReviewCommandCount + 1];
    static const EnumInfo<ReportCommand> g_reportActionList[ReportCommandCount + 1];
    static const EnumInfo<PatientDlgCommand> g_patientActionList[PatientDlgCommandCount + 1];
    static const EnumInfo<LayoutAction> g_layoutActionList[LayoutActionCount + 1];
    static const EnumInfo<QTovixPatientDlgAction> g_qTovixActionList[QTovixPatientDlgActionCount + 1];
    static const EnumInfo<StrategyCommand> g_strategyActionList[StrategyCommandCount + 1];

    // The lookups built from the tables, in the order they are constructed.
    static NameList m_saActionType;
    static StringEnumHelper m_mapTypes;
    static std::map<ActionType, StringEnumHelper> m_mapMap;
    static std::map<ActionType, NameList*> m_saMap;
    static StringEnumHelper m_modeNames;
    static StringEnumHelper m_userModes;
    static StringEnumHelper m_guiControl;
    static StringEnumHelper m_panelUpdate;
    static StringEnumHelper m_actionState;
    static StringEnumHelper m_anchorType;
    static std::map<imagingMode, ApplicationAction> m_mapModeAction;
    static std::map<ApplicationAction, imagingMode> m_mapActionMode;
    static std::map<EZoneAction, ThreeDCommand> m_zone3DMap;
    static NameList m_saAppAction;
    static NameList m_saZoneAction;
    static NameList m_sa3DCmd;
    static NameList m_saRvwAction;
    static NameList m_saReportAction;
    static NameList m_saPatientDlgAction;
    static NameList m_saLayoutAction;
    static NameList m_saQTovixPatientAction;
    static NameList m_saStrategyAction;
    static bool m_initialised;

    template <typename T>
    static void FillActionType(ActionType type, const EnumInfo<T>* table, T count, NameList& names);
};
