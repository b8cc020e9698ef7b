#pragma once

#include "platform/Message.h"

// The dialog templates of this library, in its resource module.
inline constexpr UINT IDD_CUSTOM_MESSAGEBOX = 9;
inline constexpr UINT IDD_PROGRESS = 12;

// Control ids of those templates.
inline constexpr UINT IDC_TXTMESSAGE = 2008;
inline constexpr UINT IDC_PROGRESS_LINE1 = 1018;
inline constexpr UINT IDC_PROGRESS_LINE2 = 1019;
inline constexpr UINT IDC_PROGRESS_BAR = 2026;

// Registers the templates once; later calls do nothing.
void registerWidgetsDialogTemplates();
