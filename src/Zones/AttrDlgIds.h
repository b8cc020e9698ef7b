/*
 * Gives names to the numbers by which the zone property dialogs find their templates and controls.
 * Control ids are unique only within a dialog: 1026 is a border in the curve dialog, the text
 * colour in the text dialog and the distance mark colour in the focus dialog. An id must therefore
 * be used only with its own dialog, and its value has to match the template.
 */
#pragma once

#include "platform/Message.h"

// The zone property dialogs' template and control ids.
namespace zonedlg {

inline constexpr UINT kCurveTemplate = 1;
inline constexpr UINT kTextTemplate = 2;
inline constexpr UINT kNumberTemplate = 3;
inline constexpr UINT kFocusTemplate = 4;
inline constexpr UINT kMScaleTemplate = 5;
inline constexpr UINT kGainTemplate = 6;
inline constexpr UINT kDopScaleTemplate = 7;
inline constexpr UINT kBlankTemplate = 8;
inline constexpr UINT kMeasurementTemplate = 9;
inline constexpr UINT kButtonTemplate = 10;

// Curve.
inline constexpr UINT kCurveBack = 1025;
inline constexpr UINT kCurveBorder = 1026;
inline constexpr UINT kCurveLine = 1027;

// Text and number.
inline constexpr UINT kBorderTop = 1006;
inline constexpr UINT kBorderBottom = 1007;
inline constexpr UINT kBorderRight = 1008;
inline constexpr UINT kBorderLeft = 1009;
inline constexpr UINT kFormat = 1014;
inline constexpr UINT kBackgroundColour = 1024;
// One lower than the curve dialog's border, so the two border ids cannot stand in for each other.
inline constexpr UINT kBorderColour = 1025;
inline constexpr UINT kTextColour = 1026;
inline constexpr UINT kSpareCombo1 = 1028;
inline constexpr UINT kSpareCombo2 = 1029;
inline constexpr UINT kFace = 1058;
inline constexpr UINT kSize = 1059;
inline constexpr UINT kShowTitle = 1060;

// Focus.
inline constexpr UINT kDualSided = 1004;
inline constexpr UINT kHalfCmGrid = 1005;
// Shares 1006 with the top border of the text dialog.
inline constexpr UINT kOneCmGrid = 1006;
inline constexpr UINT kDistanceMarkColour = 1026;
inline constexpr UINT kFocusMarkerColour = 1027;
inline constexpr UINT kMarkersRight = 1036;

// M scale and Doppler scale.
inline constexpr UINT kHalfCm = 1016;
inline constexpr UINT kOneCm = 1017;
inline constexpr UINT kTenthSecond = 1018;
inline constexpr UINT kHalfSecond = 1019;
inline constexpr UINT kOneSecond = 1020;
inline constexpr UINT kTraceLineColour = 1039;
inline constexpr UINT kTenCmPerSecond = 1040;
inline constexpr UINT kTwentyCmPerSecond = 1041;

// Time-gain curve.
inline constexpr UINT kCurveColour = 1037;
inline constexpr UINT kHideTimeout = 1038;

// Measurements.
inline constexpr UINT kInnerEdge = 1057;
// Shares 1058 with the text dialog's face control, and the next two share 1059 and 1060 with its
// size and title controls.
inline constexpr UINT kOuterEdge = 1058;
inline constexpr UINT kButtonBackground = 1059;
inline constexpr UINT kSelectedBackground = 1060;
inline constexpr UINT kPushedBackground = 1061;
inline constexpr UINT kButtonText = 1062;
inline constexpr UINT kSelectedText = 1063;
inline constexpr UINT kOtherBackground = 1067;
inline constexpr UINT kTitles = 1070;

// Button.
inline constexpr UINT kButtonTextColour = 1061;
// The measurement dialog uses 1062 for its button text, not for a background.
inline constexpr UINT kButtonBackColour = 1062;

} // namespace zonedlg
