#include "Patient/CPrintQueueProvider.h"

#include <algorithm>

CPrintQueueProvider::CPrintQueueProvider()
{
    LoadQueue(L"dcm_print_queue.xml");
}

void CPrintQueueProvider::SelectItems(const CEntity& root, std::vector<CEntity>& items) const
{
    root.Query(items, L"/queue/item");
}

IndexValue CPrintQueueProvider::GetValue(int row, const IndexValue& column) const
{
    CEntity item;
    std::wstring object;
    if (!RowItem(row, item, object) || !RefreshRecords(object))
        return {};
    const int dataColumn = column.integer();
    if (dataColumn < 5)
        return RecordValue(dataColumn);
    if (dataColumn == 5)
        return LoadSideRecord(object).GetValueString(L"imagecount", L"");
    std::vector<CEntity> attempts;
    item.GetChildElements(attempts);
    if (dataColumn == 6) {
        std::wstring latest;
        for (const CEntity& attempt : attempts)
            if (attempt.HasAttribute(L"lastprintattempt"))
                latest = std::max(latest, attempt.GetAttribute(L"lastprintattempt", L""));
        return AttemptTime(latest);
    }
    if (dataColumn == 7) {
        std::wstring devices;
        for (const CEntity& attempt : attempts)
            if (attempt.HasAttribute(L"scp"))
                devices += attempt.GetAttribute(L"scp", L"") + L";";
        return devices;
    }
    return {};
}
