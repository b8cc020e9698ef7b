/*
 * Keeps a date and time as day, month, year, hour, minute and second attributes on a child element
 * and reads them back. A child that still carries text goes first to convertOlderDateTime, which
 * rewrites it through SetValueDateTime; the reader then looks the child up again and takes its
 * attributes. Reading can therefore change the document in memory, although the reading method is
 * const.
 */
#include "foundation/CEntity.h"

#include "foundation/XmlEntityDoc.h"
#include "platform/WideFormat.h"

using namespace xmlentity;
using platform::wformat;

namespace {

// The numbers of a text such as "03-14-1234", split at every "-".
std::vector<int> dashNumbers(const std::wstring& text)
{
    std::vector<int> numbers;
    size_t start = 0;
    // With "03-14-1234" the pieces start at 0, 3 and 6; the last end is 10, so start becomes 11
    // and the loop stops. Empty pieces are skipped, and a piece without leading digits counts as
    // 0.
    while (start <= text.size()) {
        size_t end = text.find(L'-', start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring piece = text.substr(start, end - start);
        if (!piece.empty())
            numbers.push_back(static_cast<int>(std::wcstol(piece.c_str(), nullptr, 10)));
        start = end + 1;
    }
    return numbers;
}

} // namespace

int CEntity::SetValueDateTime(const wchar_t* tag, const COleDateTime& date, int setDate, int setTime,
                              int deleteWhenInvalid)
{
    // A null date deletes what the tag selects; an otherwise invalid one does so only with
    // deleteWhenInvalid. The result is then the number of deleted elements, not a success flag.
    if (date.GetStatus() != COleDateTime::valid) {
        if (deleteWhenInvalid || date.GetStatus() == COleDateTime::null)
            return deleteMatches(unescapePercent(str(tag)));
        return 0;
    }
    // An existing child is reused, so attributes of a group that is not asked for keep their
    // earlier values.
    CEntity child = GetValueEntity(tag, false);
    if (!child.m_node)
        child = CEntity(tag, *this);
    if (!child.m_node)
        return 0;
    int ok = 1;
    if (setDate == 1) {
        ok &= child.SetAttribute(L"day", date.GetDay());
        ok &= child.SetAttribute(L"month", date.GetMonth());
        ok &= child.SetAttribute(L"year", date.GetYear());
    }
    if (setTime == 1) {
        ok &= child.SetAttribute(L"hour", date.GetHour());
        ok &= child.SetAttribute(L"minute", date.GetMinute());
        ok &= child.SetAttribute(L"second", date.GetSecond());
    }
    return ok;
}

COleDateTime CEntity::GetValueDateTime(const wchar_t* tag) const
{
    COleDateTime result;
    result.SetStatus(COleDateTime::null);
    CEntity child = GetValueEntity(tag, false);
    if (!child.m_node)
        return result;
    if (!child.GetText().empty()) {
        // Reading converts the older text form in memory, as the stored form
        // is the only one the rest of the system knows.
        const_cast<CEntity*>(this)->convertOlderDateTime(tag, child);
        // The conversion deletes the old element and creates a new one, so the entity fetched
        // before it no longer stands for the stored value.
        child = GetValueEntity(tag, false);
        if (!child.m_node)
            return result;
    }
    const int year = child.GetAttributeInt(L"year", -1);
    const int month = child.GetAttributeInt(L"month", -1);
    const int day = child.GetAttributeInt(L"day", -1);
    const int hour = child.GetAttributeInt(L"hour", -1);
    const int minute = child.GetAttributeInt(L"minute", -1);
    const int second = child.GetAttributeInt(L"second", -1);
    // One part is enough to count as a date; parts without an attribute are passed on as -1. A
    // date without any time attribute reads as midnight.
    const bool hasDate = !(day == -1 && month == -1 && year == -1);
    const bool hasTime = !(hour == -1 && minute == -1 && second == -1);
    // A time alone is placed on 30 December 1899, day zero of the OLE date scale, so it counts as
    // a pure fraction of a day.
    if (hasDate)
        result.SetDateTime(year, month, day, hasTime ? hour : 0, hasTime ? minute : 0, hasTime ? second : 0);
    else if (hasTime)
        result.SetDateTime(1899, 12, 30, hour, minute, second);
    return result;
}

void CEntity::convertOlderDateTime(const wchar_t* tag, const CEntity& child)
{
    const std::wstring oldText = child.GetText();
    COleDateTime value;
    // Text that cannot be parsed stays as it is, and the caller goes on with whatever attributes
    // the child has.
    if (!value.ParseDateTime(oldText))
        return;
    CEntity top = *this;
    for (int i = 0; i < 10; ++i) {
        CEntity parent = top.GetParent();
        if (!parent.m_node)
            break;
        top = parent;
    }
    const std::vector<int> id = dashNumbers(top.GetValueString(L"ID"));
    // The first two numbers of the ID are taken as month and day and compared with a reference
    // date. With ID "03-04-1234" and a reference read as month 4, day 3, the two disagree, so a
    // value read as 5 June becomes 6 May. An exchange that gives no valid date, such as month 25,
    // is dropped.
    if (id.size() == 3) {
        COleDateTime reference;
        bool found = reference.ParseDateTime(top.GetValueString(L"time"));
        if (!found) {
            const std::wstring text =
                wformat(L"%0d/%0d/%0d", child.GetAttributeInt(L"month", -1), child.GetAttributeInt(L"day", -1),
                        child.GetAttributeInt(L"year", -1));
            found = reference.ParseDateTime(text);
        }
        if (found && !(reference.GetMonth() == id[0] && reference.GetDay() == id[1])) {
            COleDateTime exchanged(value.GetYear(), value.GetDay(), value.GetMonth(), 0, 0, 0);
            if (exchanged.GetStatus() == COleDateTime::valid)
                value = exchanged;
        }
    }
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    // Storing a null date removes the element with its old text. Otherwise the text would remain
    // and start the conversion again at the next reading.
    SetValueDateTime(tag, none, 1, 1, 1);
    const bool midnight = value.GetHour() == 0 && value.GetMinute() == 0 && value.GetSecond() == 0;
    SetValueDateTime(tag, value, 1, midnight ? 0 : 1, 1);
    platform::wprint(L"Detected date/time in older format: tag = %s. Converting to new format.\n  %s [%s --> %s]",
                     shown(tag), m_path.c_str(), oldText.c_str(), value.FormatDate().c_str());
}
