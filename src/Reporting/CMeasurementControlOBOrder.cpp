#include "Reporting/CMeasurementControl.h"

#include "platform/CArchive.h"
#include "platform/CStringArray.h"
#include "sysutil/kvzPath.h"

#include <algorithm>
#include <string>

// The clinic's order of the obstetric rows: MmtOrder.dat, a count and that
// many names in the archive's string encoding. The user's copy wins over the
// installed one.

void CMeasurementControl::LoadOBOrder(CStringArray& names)
{
    std::wstring path = kvzPath::getPath(kvzPath::UserSettings, L"MmtOrder.dat");
    if (!platform::CArchive::Exists(path))
        path = kvzPath::getPath(kvzPath::Settings, L"MmtOrder.dat");
    platform::CArchive archive(path);
    if (!archive.IsOpen())
        return;
    try {
        const std::int32_t count = archive.ReadInt32();
        // A count beyond the names the file holds stops at the first string
        // that is not there; nothing is sized by the count itself.
        for (std::int32_t i = 0; i < count; ++i) {
            const CString name(archive.ReadString());
            names.Add(name);
            // OFD serves the head circumference from OFD as well.
            if (name.str() == L"OFD")
                names.Add(L"OFD (HC)");
        }
    } catch (const platform::CArchiveException&) {
        // A damaged file keeps the names read before the damage.
    }
}

void CMeasurementControl::OrderRows(const CStringArray& order, MmtCtrlInfoArray& working, MmtCtrlInfoArray& ordered)
{
    for (int i = 0; i < order.GetSize(); ++i) {
        const std::wstring& name = order[i].str();
        const auto found = std::find_if(working.begin(), working.end(),
                                        [&name](const MmtCtrlInfo* row) { return row && row->m_name.str() == name; });
        if (found == working.end())
            continue;
        ordered.push_back(*found);
        working.erase(found);
    }
    ordered.insert(ordered.end(), working.begin(), working.end());
    working.clear();
}
