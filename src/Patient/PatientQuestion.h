#pragma once

#include "platform/Message.h"

#include <string>

// Asks the operator the localized question of that key in a message box
// over the host's main window, with the question icon and those buttons
// (MB_YESNO or MB_YESNOCANCEL); the button's id.
int AskPatientQuestion(const char* key, UINT buttons);
// The same with a text of the caller's.
int AskPatientQuestionText(const std::wstring& text, UINT buttons);
