#include "Patient/CStorageQueueProvider.h"

#include "commonui/utilsOrvena.h"

CStorageQueueProvider::CStorageQueueProvider()
{
    LoadQueue(L"dcm_storage_queue.xml");
}

void CStorageQueueProvider::SelectItems(const CEntity& root, std::vector<CEntity>& items) const
{
    root.GetChildElements(items);
}

IndexValue CStorageQueueProvider::GetValue(int row, const IndexValue& column) const
{
    CEntity item;
    std::wstring object;
    if (!RowItem(row, item, object) || !RefreshRecords(object))
        return {};
    const int dataColumn = column.integer();
    if (dataColumn < 5)
        return RecordValue(dataColumn);
    const bool report = object.find(L"study.xml") != std::wstring::npos;
    if (dataColumn == 5) {
        if (report)
            return {};
        RefreshRecord(m_object, utilsOrvena::GetObjectPath(object.c_str()).str());
        return static_cast<int32_t>(m_object.GetValueInt(L"imagecount", 0));
    }
    if (dataColumn == 8)
        return report ? L"SR" : L"US";
    std::vector<CEntity> attempts;
    item.GetChildrenByName(attempts, L"attempt", false);
    if (attempts.empty())
        return {};
    if (dataColumn == 9) {
        std::wstring devices;
        for (std::size_t i = 0; i < attempts.size(); ++i)
            devices += (i ? L" " : L"") + attempts[i].GetAttribute(L"scp", L"");
        return devices;
    }
    const CEntity* latest = &attempts.front();
    for (const CEntity& attempt : attempts)
        if (attempt.GetAttribute(L"laststorageattempt", L"") > latest->GetAttribute(L"laststorageattempt", L""))
            latest = &attempt;
    if (dataColumn == 6)
        return AttemptTime(latest->GetAttribute(L"laststorageattempt", L""));
    if (dataColumn == 7)
        return latest->GetAttribute(L"storageattempts", L"");
    return {};
}
