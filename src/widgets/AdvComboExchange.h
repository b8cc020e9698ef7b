#pragma once

#include "platform/CString.h"

class CDataExchange;

// Dialog data exchange with an advanced combo box (or any combo box) of the
// dialog: the selected index, or the box's text. Saving reads the box, loading
// sets it; nothing happens when the dialog has no control of that id.
void DDX_AdvCBIndex(CDataExchange* exchange, int id, int& index);
void DDX_AdvCBString(CDataExchange* exchange, int id, CString& text);
