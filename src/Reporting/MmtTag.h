#pragma once

#include "platform/CString.h"

// A custom measurement field's binding as its tag holds it:
// "_MMT[name.tool.item.unit.precision.fetus.showGA]", the texts as they
// stand, and the whole tag.
struct MmtTag {
    CString name;
    CString tool;
    CString item;
    CString unit;
    CString precision;
    CString fetus;
    CString showGA;
    CString tag;
};

// False, the record untouched, for a text that is no measurement tag. The
// last six fields are counted from the end, empty ones included, so a
// name with a "." or an empty unit keeps every field in its place; fields
// the text lacks keep what the record held.
bool ParseMmtTag(const CString& text, MmtTag& tag);
