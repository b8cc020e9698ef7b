/*
 * Carries report controls between their windows and two file forms, XML and a binary archive, with
 * ReportControlFile as the stage between. FromControl copies a live control into it, and the Write
 * and Read pairs must agree with each other on defaults, order and conditions. In XML, combo boxes
 * of one tag can share one list, which findList resolves in the same way for reading and for
 * counting. XmlWithinLimits therefore measures the entries that ReadXml would copy, without
 * building a control. FitToPage and HeartRate work on a record already filled.
 */
#include "Reporting/ReportControlFile.h"

#include "Reporting/CReportPageWnd.h"
#include "Reporting/ReportFileLists.h"
#include "foundation/kvzXMLNode.h"
#include "platform/CArchive.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CComboBox.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

// Indexed by the record's align value; alignFromText gives the same numbers back, so the order
// here must match it.
constexpr const wchar_t* kAlignTexts[] = {L"left", L"right", L"center"};

std::wstring lowerCased(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

int alignFromText(const std::wstring& text)
{
    const std::wstring align = lowerCased(text);
    if (align == L"left")
        return 0;
    // Any text other than "left" and "right" reads as centred. A control without the attribute is
    // still left-aligned, because ReadXml passes "left" for it.
    return align == L"right" ? 1 : 2;
}

bool hasCheckState(int type)
{
    return type == eReportCheckbox || type == eReportRadio;
}

bool hasEntries(int type)
{
    return type == eReportCombo || type == eReportList;
}

void setIfNotEmpty(kvzXMLNode& element, const wchar_t* name, const CString& text)
{
    // Leaving an empty text out loses nothing: ReadXml reads a missing tag, tag2 or caption as
    // empty.
    if (!text.IsEmpty())
        element.setAttribute(name, text.str());
}

// The control's own "List", else the first list of its tag anywhere in
// the file (hand-made files share one list among several controls).
kvzXMLNode findList(const kvzXMLNode& element, const ReportFileLists* lists, const std::wstring& tag)
{
    // A list of the control's own wins even when it holds no items, so a box can be empty although
    // its tag has a shared list.
    kvzXMLNode own = element.getChildByName(L"List", false);
    if (own.isValid() || !lists)
        return own;
    return lists->Find(tag);
}

// The far edge of a control whose near edge and extent the file gives,
// kept in range whatever the numbers.
int farEdge(int start, int extent)
{
    // Added in 64 bits, since the file's numbers may not fit together in an int: a start of
    // 2147483647 with an extent of 10 ends at 2147483647 instead of overflowing.
    const std::int64_t edge = std::int64_t{start} + extent;
    return static_cast<int>(std::clamp<std::int64_t>(edge, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

template <typename... Args>
void logReportFile(int line, kvzLogger::LogType level, const wchar_t* format, Args... args)
{
    // The line comes from the caller, as __LINE__ here would name this helper in every message.
    kvzLogger::kvzLogHelper(__FILE__, "ReportControlFile", line, level, 0)(format, args...);
}

// Whether the list written gives what a box of these entries and this
// selection holds when read.
bool holdsEntries(const kvzXMLNode& list, const std::vector<std::pair<CString, int>>& entries, int selected)
{
    // The defaults here and below are those ReadXml uses for the same attributes, so the
    // comparison sees what a box would get on reading. If one side changes, the other must too.
    if (list.getAttributeInt(L"selected", 0) != selected)
        return false;
    // Order and number count as well: an item too many meets the end of the entries inside the
    // loop, and an item too few leaves entries over at the return.
    auto entry = entries.begin();
    for (kvzXMLNode item = list.getFirstChild(); item.isValid(); item = item.getNextElement(), ++entry)
        if (entry == entries.end() || item.getAttributeInt(L"id", -1) != entry->second ||
            item.getAttribute(L"name", L"") != entry->first.str())
            return false;
    return entry == entries.end();
}

// What the combo boxes of the file's pages take: entries, and the
// characters of their texts, counted for every box that takes them.
struct Taken {
    long long entries = 0;
    long long characters = 0;

    bool withinLimits() const
    {
        return entries <= ReportControlFile::kMaxEntries && characters <= ReportControlFile::kMaxEntryCharacters;
    }
};

// The entries of a list and their characters, each list counted once
// however many boxes take it.
Taken listHolds(const kvzXMLNode& list, std::unordered_map<unsigned long, Taken>& counted)
{
    // Keyed by the element's tree item, so a list that many boxes share is walked once and later
    // boxes get the stored count.
    const auto [at, isNew] = counted.try_emplace(list.toTreeItem());
    if (!isNew)
        return at->second;
    Taken& holds = at->second;
    // Stops at the first item past a limit. The stored count is then partial, but already large
    // enough for the caller to refuse the file.
    for (kvzXMLNode item = list.getFirstChild(); item.isValid() && holds.withinLimits();
         item = item.getNextElement()) {
        ++holds.entries;
        holds.characters += static_cast<long long>(item.getAttribute(L"name", L"").size());
    }
    return holds;
}

// Counted up to the first box past the limits.
Taken entriesTaken(const kvzXMLNode& root)
{
    const ReportFileLists lists(root);
    std::unordered_map<unsigned long, Taken> counted;
    Taken taken;
    for (kvzXMLNode page = root.getFirstChild(); page.isValid(); page = page.getNextElement()) {
        // Header controls are passed over because ReadXml takes no list for them.
        if (page.getName() != L"Page")
            continue;
        for (kvzXMLNode control = page.getFirstChild(); control.isValid(); control = control.getNextElement()) {
            if (control.getAttributeInt(L"type", -1) != eReportCombo)
                continue;
            const kvzXMLNode list = findList(control, &lists, control.getAttribute(L"tag", L""));
            if (!list.isValid())
                continue;
            const Taken holds = listHolds(list, counted);
            // Added for each box, shared list or not, since each box gets its own copy. With one
            // list of 3000 short entries, 87 boxes take 261000 and pass; the 88th makes 264000 and
            // ends the count.
            taken.entries += holds.entries;
            taken.characters += holds.characters;
            if (!taken.withinLimits())
                return taken;
        }
    }
    return taken;
}

// Whether the combo box's text is its selected entry, or the start of it
// that its field holds.
bool showsSelection(const ReportControlFile& file)
{
    // Without a valid selection there is no entry to restore the text from, so WriteXml has to
    // write the caption.
    if (file.record.type != eReportCombo || file.selected < 0 ||
        file.selected >= static_cast<int>(file.entries.size()))
        return false;
    const std::wstring& entry = file.entries[static_cast<std::size_t>(file.selected)].first.str();
    const std::wstring& text = file.caption.str();
    // With "Normal" selected, the texts "Normal" and "Nor" both count as showing it, "Normal?"
    // does not. An empty text matches too, but would not be written anyway.
    return text.size() <= entry.size() && std::equal(text.begin(), text.end(), entry.begin());
}

bool refuseXml()
{
    // Serves both the control count and the list count, hence the wording of the message; the
    // false is passed straight on by XmlWithinLimits.
    logReportFile(__LINE__, kvzLogger::LOG_ERROR,
                  L"The report holds more than %d pages, or %d controls or lists; the file is damaged",
                  ReportControlFile::kMaxPages, ReportControlFile::kMaxControls);
    return false;
}

} // namespace

ReportControlFile ReportControlFile::FromControl(const _controlData& control)
{
    ReportControlFile file;
    file.record = control;
    // Only the copy loses its window pointer; the text, check state and entries are still read
    // through the control passed in.
    file.record.wnd = nullptr;
    file.caption = CReportPageWnd::GetControlText(control);
    // The cast gives null for a missing window or one of another class, and the check state then
    // keeps its default. The combo box below is handled alike, keeping no entries and a selection
    // of -1.
    if (const auto* button = dynamic_cast<const CButton*>(control.wnd); button && hasCheckState(control.type))
        file.check = button->GetCheck();
    if (const auto* combo = dynamic_cast<const CComboBox*>(control.wnd); combo && control.type == eReportCombo) {
        for (int i = 0; i < combo->GetCount(); ++i)
            file.entries.emplace_back(CString(combo->GetLBText(i)), static_cast<int>(combo->GetItemData(i)));
        file.selected = combo->GetCurSel();
    }
    // The check list keeps its entries itself; the file holds none.
    if (control.type == eReportList)
        file.selected = 0;
    return file;
}

void ReportControlFile::WriteXml(kvzXMLNode& element, bool header, ReportFileLists* lists) const
{
    const _controlData& r = record;
    element.setAttributeInt(L"id", r.id);
    element.setAttributeInt(L"type", r.type);
    element.setAttributeInt(L"rLeft", r.rect.left);
    element.setAttributeInt(L"rTop", r.rect.top);
    // Stored as an extent, which is negative for a line drawn backwards: left 300 and right 100
    // give -200, and farEdge turns that into 100 again.
    element.setAttributeInt(L"rWidth", r.rect.right - r.rect.left);
    element.setAttributeInt(L"rHeight", r.rect.bottom - r.rect.top);
    setIfNotEmpty(element, L"tag", r.tag);
    if (!header)
        setIfNotEmpty(element, L"tag2", r.tag2);
    if (!header && r.editMode != 0)
        element.setAttributeInt(L"editMode", r.editMode);
    // A size of zero or less is left out and reads back as 0, as a missing editMode does.
    if (r.fontSize > 0)
        element.setAttributeInt(L"fontSize", r.fontSize);
    if (!showsSelection(*this))
        setIfNotEmpty(element, L"caption", caption);
    CString visibility;
    CString font;
    // Splits the one stored number into its two texts; ReadXml joins them again with the other
    // overload.
    CReportPageWnd::ParsePrintSetting(r.printSetting, visibility, font);
    element.setAttribute(L"printSetting", visibility.str());
    element.setAttribute(L"printFont", font.str());
    if (r.type == eReportEdit) {
        element.setAttributeInt(L"readOnly", r.readOnly);
        element.setAttributeInt(L"multiline", r.multiline);
    }
    // An align outside 0 to 2 is written as "left", which also keeps the index within the three
    // texts.
    if (r.type == eReportStatic)
        element.setAttribute(L"captionAlign", kAlignTexts[r.align == 1 || r.align == 2 ? r.align : 0]);
    if (hasCheckState(r.type))
        element.setAttributeInt(L"check", check);
    if (r.type == eReportCombo)
        element.setAttributeInt(L"dropList", r.dropList);
    if (header || !hasEntries(r.type))
        return;
    // Boxes of one tag holding one list share it, as they do in the
    // templates they come from: a copy for each would grow the file by the
    // number of boxes times the list.
    const bool shares = lists && r.type == eReportCombo && !r.tag.IsEmpty();
    // Three cases follow. With no list kept for the tag, this box writes the first one and tags
    // it; with an equal one it writes nothing; with a different one it writes its own list without
    // a tag, which findList prefers on reading.
    const kvzXMLNode first = shares ? lists->Find(r.tag.str()) : kvzXMLNode();
    if (first.isValid() && holdsEntries(first, entries, selected))
        return;
    // Written even when there are no entries: without an element of its own, an empty box would
    // take over the first list of its tag on reading.
    kvzXMLNode list = element.createElement(L"List", nullptr);
    if (shares && !first.isValid()) {
        list.setAttribute(L"tag", r.tag.str());
        // Kept while still empty. The node stands for the element in the file, so the selection
        // and items added below are there when a later box is compared with it.
        lists->Keep(r.tag.str(), list);
    }
    list.setAttributeInt(L"selected", selected);
    for (const auto& [text, data] : entries) {
        kvzXMLNode item = list.createElement(L"Item", nullptr);
        item.setAttributeInt(L"id", data);
        item.setAttribute(L"name", text.str());
    }
}

ReportControlFile ReportControlFile::ReadXml(const kvzXMLNode& element, bool header, const ReportFileLists* lists)
{
    ReportControlFile file;
    _controlData& r = file.record;
    r.id = element.getAttributeInt(L"id", -1);
    r.type = element.getAttributeInt(L"type", -1);
    r.rect.left = element.getAttributeInt(L"rLeft", 0);
    r.rect.top = element.getAttributeInt(L"rTop", 0);
    // The near edges must be read before this, as the far ones are worked out from them.
    r.rect.right = farEdge(r.rect.left, element.getAttributeInt(L"rWidth", 0));
    r.rect.bottom = farEdge(r.rect.top, element.getAttributeInt(L"rHeight", 0));
    r.tag = CString(element.getAttribute(L"tag", L""));
    r.fontSize = element.getAttributeInt(L"fontSize", 0);
    file.caption = CString(element.getAttribute(L"caption", L""));
    // The default differs by place: a control without the attribute prints in the header and does
    // not on a page. Lower-casing makes the file's letter case irrelevant.
    const std::wstring visibility =
        lowerCased(element.getAttribute(L"printSetting", header ? L"visible" : L"not visible"));
    const std::wstring font = lowerCased(element.getAttribute(L"printFont", L"regular"));
    r.printSetting = CReportPageWnd::ParsePrintSetting(CString(visibility), CString(font));
    r.readOnly = element.getAttributeInt(L"readOnly", 0);
    r.multiline = element.getAttributeInt(L"multiline", 0);
    r.align = alignFromText(element.getAttribute(L"captionAlign", L"left"));
    if (header)
        return file;
    r.tag2 = CString(element.getAttribute(L"tag2", L""));
    r.editMode = element.getAttributeInt(L"editMode", 0);
    file.check = element.getAttributeInt(L"check", 0);
    r.dropList = element.getAttributeInt(L"dropList", 0);
    // Only a combo box looks for a list; the "List" element WriteXml gives a check list is not
    // read back.
    if (r.type != eReportCombo)
        return file;
    const kvzXMLNode list = findList(element, lists, r.tag.str());
    if (!list.isValid())
        return file;
    for (kvzXMLNode item = list.getFirstChild(); item.isValid(); item = item.getNextElement())
        file.entries.emplace_back(CString(item.getAttribute(L"name", L"")), item.getAttributeInt(L"id", -1));
    // A list without the attribute selects its first entry, whereas a box that found no list has
    // returned above with -1.
    file.selected = list.getAttributeInt(L"selected", 0);
    return file;
}

void ReportControlFile::WriteArchive(platform::CArchive& archive) const
{
    // The archive holds bare values without names, so ReadArchive must take the same types in the
    // same order under the same conditions. The type goes ahead of the parts that depend on it,
    // and the rectangle is stored as edges, not as extents.
    const _controlData& r = record;
    archive.WriteInt32(r.id);
    archive.WriteInt32(r.type);
    archive.WriteInt32(r.rect.left);
    archive.WriteInt32(r.rect.top);
    archive.WriteInt32(r.rect.right);
    archive.WriteInt32(r.rect.bottom);
    archive.WriteString(r.tag.str());
    archive.WriteString(r.tag2.str());
    archive.WriteInt32(r.editMode);
    archive.WriteInt32(r.fontSize);
    archive.WriteString(caption.str());
    archive.WriteInt32(r.align);
    archive.WriteInt32(r.readOnly);
    archive.WriteInt32(r.multiline);
    archive.WriteInt32(r.printSetting);
    // The tail depends on the type: a check state for check boxes and radio buttons, dropList for
    // combo boxes alone, entries and selection for combo boxes and check lists.
    if (hasCheckState(r.type))
        archive.WriteInt32(check);
    if (!hasEntries(r.type))
        return;
    if (r.type == eReportCombo)
        archive.WriteInt32(r.dropList);
    archive.WriteInt32(static_cast<std::int32_t>(entries.size()));
    for (const auto& [text, data] : entries) {
        archive.WriteString(text.str());
        archive.WriteInt32(data);
    }
    archive.WriteInt32(selected);
}

ReportControlFile ReportControlFile::ReadArchive(platform::CArchive& archive)
{
    ReportControlFile file;
    _controlData& r = file.record;
    r.id = archive.ReadInt32();
    r.type = archive.ReadInt32();
    r.rect.left = archive.ReadInt32();
    r.rect.top = archive.ReadInt32();
    r.rect.right = archive.ReadInt32();
    r.rect.bottom = archive.ReadInt32();
    r.tag = CString(archive.ReadString());
    r.tag2 = CString(archive.ReadString());
    r.editMode = archive.ReadInt32();
    r.fontSize = archive.ReadInt32();
    file.caption = CString(archive.ReadString());
    r.align = archive.ReadInt32();
    r.readOnly = archive.ReadInt32();
    r.multiline = archive.ReadInt32();
    r.printSetting = archive.ReadInt32();
    if (hasCheckState(r.type))
        file.check = archive.ReadInt32();
    // Entries are read for a check list too, unlike in ReadXml: they stand in the stream, and
    // skipping them would start the next record in the middle of this one.
    if (!hasEntries(r.type))
        return file;
    if (r.type == eReportCombo)
        r.dropList = archive.ReadInt32();
    // A negative count reads no entries, as the loop does not run.
    const std::int32_t count = archive.ReadInt32();
    // Each entry takes at least five bytes, so a damaged count ends at the
    // end of the file rather than in memory.
    for (std::int32_t i = 0; i < count; ++i) {
        // Read in a statement of its own because C++ leaves the order of a call's arguments open:
        // with both reads in one call, the number could be taken before the text.
        CString text(archive.ReadString());
        file.entries.emplace_back(std::move(text), archive.ReadInt32());
    }
    file.selected = archive.ReadInt32();
    return file;
}

bool ReportControlFile::FitToPage()
{
    // A control that only touches an edge counts as on the page: one from -30 to 0 across passes
    // and becomes 0 to 0. One from -30 to -1 is left out with its rectangle unchanged.
    CRect& rect = record.rect;
    const int width = CReportPageWnd::kPageWidth;
    const int height = CReportPageWnd::kPageHeight;
    // A line's two ends may come in either order.
    if (std::max(rect.left, rect.right) < 0 || std::min(rect.left, rect.right) > width ||
        std::max(rect.top, rect.bottom) < 0 || std::min(rect.top, rect.bottom) > height) {
        logReportFile(__LINE__, kvzLogger::LOG_WARN,
                      L"Report control %d at (%d, %d, %d, %d) lies outside the page; it is left out", record.id,
                      rect.left, rect.top, rect.right, rect.bottom);
        return false;
    }
    // Each edge is clamped by itself, so -20 to 50 becomes 0 to 50, and a line whose ends are
    // reversed stays reversed.
    const CRect fitted(std::clamp(rect.left, 0, width), std::clamp(rect.top, 0, height),
                       std::clamp(rect.right, 0, width), std::clamp(rect.bottom, 0, height));
    if (fitted.left != rect.left || fitted.top != rect.top || fitted.right != rect.right ||
        fitted.bottom != rect.bottom)
        logReportFile(__LINE__, kvzLogger::LOG_WARN,
                      L"Report control %d at (%d, %d, %d, %d) reaches beyond the page; it is cut to the page",
                      record.id, rect.left, rect.top, rect.right, rect.bottom);
    // Assigned after the message, which should show the numbers from before the cut.
    rect = fitted;
    return true;
}

bool ReportControlFile::XmlWithinLimits(const kvzXMLNode& root)
{
    int pages = 0;
    int controls = 0;
    // The header's controls are made as windows too.
    for (kvzXMLNode page = root.getFirstChild(); page.isValid(); page = page.getNextElement()) {
        const std::wstring name = page.getName();
        if (name != L"Page" && name != L"Header")
            continue;
        // A header adds its controls to the total but is no page itself.
        pages += name == L"Page" ? 1 : 0;
        // Every child counts, whatever its name or type. The loop stops one past the limit, which
        // is enough to refuse the file.
        for (kvzXMLNode control = page.getFirstChild(); control.isValid() && controls <= kMaxControls;
             control = control.getNextElement())
            ++controls;
        if (pages > kMaxPages || controls > kMaxControls)
            return refuseXml();
    }
    // Lists count wherever they lie, not only as the pages' controls.
    std::vector<kvzXMLNode> lists;
    if (root.getChildrenByName(lists, L"List", true) > kMaxControls)
        return refuseXml();
    // Comes last because it indexes the file's lists and walks them, and by now the number of
    // lists and controls is known to be bounded.
    if (entriesTaken(root).withinLimits())
        return true;
    logReportFile(__LINE__, kvzLogger::LOG_ERROR,
                  L"The report's combo boxes take more than %d list entries or %lld characters of them; the file "
                  L"is damaged",
                  kMaxEntries, kMaxEntryCharacters);
    return false;
}

int ReportControlFile::HeartRate() const
{
    if (record.type != eReportEdit || record.tag.str() != L"[HR]" || caption.IsEmpty())
        return -1;
    // One pass: a "BPM" that closes as the text is kept is dropped at once,
    // so one that only forms once another inside it is gone goes too.
    std::wstring text;
    text.reserve(caption.str().size());
    // "7BBPMPM2" shows the nesting: at the first M the text ends in "BPM" and shrinks to "7B", the
    // next P and M complete another and leave "7", and the 2 makes 72.
    for (const wchar_t c : caption.str()) {
        text.push_back(c);
        if (text.size() >= 3 && text.compare(text.size() - 3, 3, L"BPM") == 0)
            text.resize(text.size() - 3);
    }
    std::size_t start = 0;
    while (start < text.size() && std::iswspace(text[start]))
        ++start;
    int rate = 0;
    // Stops at the first character that is no digit, or once the rate reaches 100000, so it cannot
    // overflow: "1234567" gives 123456. A text without leading digits gives 0, not -1.
    for (std::size_t i = start; i < text.size() && std::iswdigit(text[i]) && rate < 100000; ++i)
        rate = rate * 10 + (text[i] - L'0');
    return rate;
}
