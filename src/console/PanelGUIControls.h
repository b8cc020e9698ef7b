#pragma once

#include "actions/ActionEnums.h"
#include "platform/CString.h"

#include <map>
#include <utility>
#include <vector>

class kvzXMLNode;

// The links by which other panels and buttons drive a panel: for each
// caller name, in document order, a visibility link and an update link,
// either of which is -1 when the type names none.
using GUIControlPair = std::pair<EGUIControl, EPanelUpdate>;
using GUIControlMap = std::map<CString, std::vector<GUIControlPair>>;

// Replaces map with the GUIControl child of the panel element when there
// is one (every child element is a link); false, map untouched, otherwise.
bool LoadGUIControls(const kvzXMLNode& panelElement, GUIControlMap& map);
