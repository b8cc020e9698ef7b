/*
 * Writes a result's five identifying parts into one separated string and reads single parts back
 * by position. The positions 0 to 4 in the readers have to follow the order of the format in
 * GetUID.
 */
#include "Measurements/IMmtContext.h"

#include "commonui/StringParse.h"
#include "platform/CStringArray.h"
#include "platform/WideFormat.h"

CString IMmtContext::GetUID(wchar_t separator) const
{
    // With '|' this gives, for example, "3|OB|1|BPD|Mean". The cast writes the largest unsigned
    // fetus number as -1.
    return CString(platform::wformat(L"%d%c%s%c%d%c%s%c%s", GetAppID(), separator, GetPkgName().str().c_str(),
                                     separator, static_cast<int>(GetFetus()), separator, GetID().str().c_str(),
                                     separator, GetName().str().c_str()));
}

CString IMmtContext::GetComponentByUID(wchar_t separator, const CString& uid, int field)
{
    if (uid.IsEmpty())
        return {};
    CStringArray fields;
    StringParse::GetAllWords(uid, fields, separator);
    // A uid with too few parts yields an empty string, just as an empty uid does.
    return field < fields.GetSize() ? fields[field] : CString();
}

CString IMmtContext::GetAppIDByUID(wchar_t separator, const CString& uid)
{
    return GetComponentByUID(separator, uid, 0);
}

CString IMmtContext::GetPkgNameByUID(wchar_t separator, const CString& uid)
{
    return GetComponentByUID(separator, uid, 1);
}

CString IMmtContext::GetFetusByUID(wchar_t separator, const CString& uid)
{
    return GetComponentByUID(separator, uid, 2);
}

CString IMmtContext::GetIDByUID(wchar_t separator, const CString& uid)
{
    return GetComponentByUID(separator, uid, 3);
}

CString IMmtContext::GetNameByUID(wchar_t separator, const CString& uid)
{
    return GetComponentByUID(separator, uid, 4);
}
