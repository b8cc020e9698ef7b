#pragma once

#include <cstdint>

// The ids of the action vocabulary. Each enumeration's values are the row
// numbers of its name table in CProActionCollection; the one named value is
// the count, which also ends the table. Configuration files name these by
// text, so code converts with CProActionCollection rather than naming ids.

// The nine action families; each has an id space of its own.
enum ActionType : int32_t { ActionTypeCount = 9 };

enum imagingMode : int32_t { imagingModeCount = 28 };

enum UserMode : int32_t { UserModeCount = 8 };

// Besides the table rows, the program raises the internal requests 1024,
// 1025 and 1028 to 1036 itself.
enum ApplicationAction : int32_t { ApplicationActionCount = 152 };

enum EZoneAction : int32_t { EZoneActionCount = 398 };

enum ThreeDCommand : int32_t { ThreeDCommandCount = 200 };

enum ReviewCommand : int32_t { ReviewCommandCount = 32 };

enum ReportCommand : int32_t { ReportCommandCount = 20 };

enum PatientDlgCommand : int32_t { PatientDlgCommandCount = 8 };

enum LayoutAction : int32_t { LayoutActionCount = 4 };

enum QTovixPatientDlgAction : int32_t { QTovixPatientDlgActionCount = 7 };

enum StrategyCommand : int32_t { StrategyCommandCount = 36 };

enum EGUIControl : int32_t { EGUIControlCount = 9 };

enum EPanelUpdate : int32_t { EPanelUpdateCount = 2 };

// -1 means no feedback; 0 is a label and value text, 1 to 4 an int state.
enum ActionStateType : int32_t { ActionStateNone = -1, ActionStateText = 0, ActionStateTypeCount = 5 };

enum AnchorType : int32_t { AnchorTypeCount = 2 };
