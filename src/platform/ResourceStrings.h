#pragma once

#include "platform/Message.h"
#include "platform/ResourceModules.h"

#include <string>

namespace platform::resources {

// A module's string table: the texts its resources hold by id.
void registerString(HINSTANCE module, UINT id, std::wstring text);
// Empty when the module (the host's for null) holds no string of that id.
std::wstring loadString(HINSTANCE module, UINT id);

} // namespace platform::resources
