#include "Presets/Workbook.h"

#include "Presets/SheetCells.h"
#include "foundation/XmlParseMemory.h"
#include "foundation/kvzXMLExpansion.h"
#include "platform/Utf8.h"
#include "platform/WideFormat.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Where each member of the archive lies, listed once: finding a member by
// name walks the archive's whole directory, and a workbook of many sheets
// would walk it once for each.
using Members = std::map<std::string, unz64_file_pos>;

Members membersOf(unzFile zip)
{
    Members members;
    std::string name(65536, '\0');
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        unz64_file_pos position{};
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK
            || unzGetFilePos64(zip, &position) != UNZ_OK)
            break;
        // The first of two members of one name is the one read.
        members.emplace(name.substr(0, std::min<std::size_t>(info.size_filename, name.size())), position);
    }
    return members;
}

// One member of the archive, or false when it is missing or damaged.
bool member(unzFile zip, const Members& members, const std::string& name, std::string& out)
{
    out.clear();
    const auto found = members.find(name);
    if (found == members.end() || unzGoToFilePos64(zip, &found->second) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    char buffer[16384];
    int got = 0;
    while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(got));
    return unzCloseCurrentFile(zip) == UNZ_OK && got == 0;
}

// The member named, parsed; none when it is no XML or its entities would
// expand past what any file may come to (refusal then says why, naming it).
Document parse(const std::string& name, const std::string& text, std::wstring& refusal)
{
    const std::wstring why = text.empty() ? std::wstring() : kvzxml::expansionRefusal(text);
    if (!why.empty()) {
        if (refusal.empty())
            refusal = platform::fromUtf8(name) + L" is refused: " + why;
        return Document(nullptr, &xmlFreeDoc);
    }
    XmlParseMemory memory(text.size());
    Document document(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOBLANKS),
                      &xmlFreeDoc);
    if (memory.exceeded()) {
        document.reset();
        if (refusal.empty())
            refusal = platform::fromUtf8(name) + L" is refused: " + memory.refusal();
    }
    return document;
}

bool named(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

std::string attribute(const xmlNode* node, const char* name)
{
    // Relationship ids carry a namespace prefix; the local name is enough.
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        if (xmlStrcmp(a->name, BAD_CAST name) == 0) {
            xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
            std::string result = value ? reinterpret_cast<const char*>(value) : "";
            xmlFree(value);
            return result;
        }
    }
    return {};
}

// The text of every "t" element below node, as a rich-text run list is.
std::string texts(const xmlNode* node)
{
    std::string result;
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (named(child, "t")) {
            xmlChar* value = xmlNodeGetContent(child);
            result += value ? reinterpret_cast<const char*>(value) : "";
            xmlFree(value);
        } else if (child->type == XML_ELEMENT_NODE && !named(child, "rPh")) {
            result += texts(child);
        }
    }
    return result;
}

std::string content(const xmlNode* parent, const char* name)
{
    for (const xmlNode* child = parent->children; child; child = child->next) {
        if (named(child, name)) {
            xmlChar* value = xmlNodeGetContent(child);
            std::string result = value ? reinterpret_cast<const char*>(value) : "";
            xmlFree(value);
            return result;
        }
    }
    return {};
}

// "C12" gives column 2 (from 0); a reference without letters gives fallback.
size_t columnOf(const std::string& reference, size_t fallback)
{
    size_t column = 0;
    size_t letters = 0;
    for (char c : reference) {
        if (c < 'A' || c > 'Z')
            break;
        column = column * 26 + static_cast<size_t>(c - 'A' + 1);
        ++letters;
    }
    return letters ? column - 1 : fallback;
}

std::string targetPath(const std::string& target)
{
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    return "xl/" + target;
}

// Row numbers and column letters beyond what the format allows are refused
// before they size anything.
constexpr size_t kMaxRows = 1048576;
constexpr size_t kMaxColumns = 16384;

// The shared strings and what their text may come to in the cells of the
// workbook: each cell taking a string holds a copy of its own, so a long
// string taken by many cells is counted as often as it is taken, in every
// sheet, against what the parts read so far come to.
struct SharedStrings {
    std::vector<std::string> texts;
    std::size_t bytes = 0; // of the parts read: the strings' and the sheets'
    std::size_t taken = 0; // characters the cells have taken
};

bool readSheet(const xmlDoc* doc, std::size_t sheetBytes, SharedStrings& shared, SheetCells::Room& room,
               Workbook::Sheet& sheet, std::wstring& error)
{
    shared.bytes += sheetBytes;
    const std::size_t limit = kvzxml::expandedTextLimit(shared.bytes);
    std::size_t& taken = shared.taken;
    const xmlNode* root = xmlDocGetRootElement(const_cast<xmlDoc*>(doc));
    const xmlNode* data = nullptr;
    for (const xmlNode* child = root ? root->children : nullptr; child; child = child->next)
        if (named(child, "sheetData"))
            data = child;
    SheetCells place(sheet, room);
    size_t nextRow = 0;
    for (const xmlNode* row = data ? data->children : nullptr; row; row = row->next) {
        if (!named(row, "row"))
            continue;
        const std::string number = attribute(row, "r");
        const size_t index = number.empty() ? nextRow : std::stoul(number) - 1;
        if (index >= kMaxRows)
            return false;
        nextRow = index + 1;
        if (!place.row(index)) {
            error = place.refusal();
            return false;
        }
        size_t nextColumn = 0;
        for (const xmlNode* cell = row->children; cell; cell = cell->next) {
            if (!named(cell, "c"))
                continue;
            const size_t column = columnOf(attribute(cell, "r"), nextColumn);
            if (column >= kMaxColumns)
                return false;
            nextColumn = column + 1;
            Workbook::Cell value;
            const std::string type = attribute(cell, "t");
            if (type == "s") {
                const std::string text = content(cell, "v");
                const size_t at = text.empty() ? shared.texts.size() : std::stoul(text);
                if (at < shared.texts.size()) {
                    taken += shared.texts[at].size();
                    if (taken > limit) {
                        error = platform::wformat(
                            L"the sheet %s takes more than %zu characters of shared strings with the sheets before it",
                            sheet.name.c_str(), limit);
                        return false;
                    }
                    value = platform::fromUtf8(shared.texts[at]);
                }
            } else if (type == "inlineStr") {
                for (const xmlNode* inner = cell->children; inner; inner = inner->next)
                    if (named(inner, "is"))
                        value = platform::fromUtf8(texts(inner));
            } else if (type == "str") {
                value = platform::fromUtf8(content(cell, "v"));
            }
            if (!place.put(index, column, std::move(value))) {
                error = place.refusal();
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool Workbook::readOpenXml(const std::string& path, std::vector<Sheet>& sheets, std::wstring& error)
{
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) {
        error = L"cannot open the workbook " + platform::fromUtf8(path);
        return false;
    }
    const Members members = membersOf(zip);
    std::string text;
    std::wstring refusal;
    bool ok = member(zip, members, "xl/workbook.xml", text);
    const Document book = parse("xl/workbook.xml", ok ? text : std::string(), refusal);
    std::map<std::string, std::string> targets;
    if (ok && member(zip, members, "xl/_rels/workbook.xml.rels", text)) {
        const Document rels = parse("xl/_rels/workbook.xml.rels", text, refusal);
        const xmlNode* root = rels ? xmlDocGetRootElement(rels.get()) : nullptr;
        for (const xmlNode* r = root ? root->children : nullptr; r; r = r->next)
            if (named(r, "Relationship"))
                targets[attribute(r, "Id")] = targetPath(attribute(r, "Target"));
    }
    SharedStrings shared;
    if (ok && member(zip, members, "xl/sharedStrings.xml", text)) {
        shared.bytes = text.size();
        const Document strings = parse("xl/sharedStrings.xml", text, refusal);
        const xmlNode* root = strings ? xmlDocGetRootElement(strings.get()) : nullptr;
        for (const xmlNode* si = root ? root->children : nullptr; si; si = si->next)
            if (named(si, "si"))
                shared.texts.push_back(texts(si));
    }
    const xmlNode* root = book ? xmlDocGetRootElement(book.get()) : nullptr;
    ok = ok && root && refusal.empty();
    std::set<std::string> readParts;
    SheetCells::Room room;
    try {
        for (const xmlNode* list = root ? root->children : nullptr; ok && list; list = list->next) {
            if (!named(list, "sheets"))
                continue;
            for (const xmlNode* entry = list->children; ok && entry; entry = entry->next) {
                if (!named(entry, "sheet"))
                    continue;
                const auto target = targets.find(attribute(entry, "id"));
                ok = target != targets.end();
                // Each sheet has a part of its own: a part named again would
                // be read and copied again for every name, past any bound
                // on the workbook's size.
                if (ok && !readParts.insert(target->second).second) {
                    refusal = platform::fromUtf8(target->second) + L" is refused: a second sheet names it";
                    ok = false;
                }
                ok = ok && member(zip, members, target->second, text);
                const Document data = parse(ok ? target->second : std::string(), ok ? text : std::string(), refusal);
                Sheet sheet{platform::fromUtf8(attribute(entry, "name")), {}};
                ok = ok && data && readSheet(data.get(), text.size(), shared, room, sheet, refusal);
                if (ok)
                    sheets.push_back(std::move(sheet));
            }
        }
    } catch (const std::exception&) {
        ok = false; // a row or string index that is not a number
    }
    unzClose(zip);
    if (!ok) {
        sheets.clear();
        error = L"cannot read the workbook " + platform::fromUtf8(path);
        if (!refusal.empty())
            error += L": " + refusal;
    }
    return ok;
}
