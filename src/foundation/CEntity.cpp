/*
 * Implements the life of a handle on one XML element: making, copying, loading, saving and
 * removing it. Handles share an XmlEntityDoc, and a held node is retained there until the handle
 * lets go, so a set m_node implies a set m_doc. Load replaces what the handle held, while Save
 * writes the whole document even from an inner element. A file that could not be parsed leaves its
 * path in the document, and Save consults that before overwriting.
 */
#include "foundation/CEntity.h"

#include "foundation/CEntityFile.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/SyncedFileLock.h"
#include "foundation/XmlEntityDoc.h"
#include "foundation/osUtils.h"
#include "foundation/strUtil.h"
#include "platform/FileName.h"
#include "platform/WideFormat.h"

#include <libxml/parser.h>

#include <filesystem>

using namespace xmlentity;
using platform::wformat;

namespace {

SYSTEMTIME now()
{
    return platform::GetLocalTime();
}

std::wstring removeAll(std::wstring text, const std::wstring& what, const std::wstring& with)
{
    strUtil::findandreplace(text, what, with);
    return text;
}

// An empty path matches nothing, so a document without an unreadable path is not held back in
// Save.
bool samePath(const std::wstring& a, const std::wstring& b)
{
    return !a.empty() && strUtil::cleanFilePath(a) == strUtil::cleanFilePath(b);
}

// Whitespace-only text between elements goes, so that the writer can indent.
void dropLayoutText(XmlEntityDoc& holder, xmlNodePtr node)
{
    // Blanks are dropped only beside at least one child element. An element whose sole content is
    // blank text keeps it, since there it is a value and not layout.
    bool hasElements = false;
    for (xmlNodePtr child = node->children; child; child = child->next)
        hasElements = hasElements || isElement(child);
    xmlNodePtr child = node->children;
    while (child) {
        xmlNodePtr next = child->next;
        if (isElement(child))
            dropLayoutText(holder, child);
        else if (hasElements && child->type == XML_TEXT_NODE && xmlIsBlankNode(child))
            holder.detach(child);
        child = next;
    }
}

} // namespace

CEntity::CEntity() : m_loadTime(now()) {}

// The copy shares the node but gets its own load time, whereas operator= takes over the other
// handle's.
CEntity::CEntity(const CEntity& other) : m_loadTime(now())
{
    hold(other.m_doc, other.m_node);
    if (m_node)
        m_path = other.m_path;
}

CEntity::CEntity(const std::shared_ptr<XmlEntityDoc>& doc, _xmlNode* node) : m_loadTime(now())
{
    if (isElement(node))
        hold(doc, node);
}

CEntity::CEntity(const wchar_t* location, const wchar_t* title, int async) : m_loadTime(now())
{
    Load(location, title, async);
}

CEntity::CEntity(const wchar_t* location, int async) : m_loadTime(now())
{
    Load(location, async);
}

CEntity::CEntity(const wchar_t* title) : m_loadTime(now())
{
    Load(L"", title, 0);
}

// Makes a new element under the parent's node and holds it in the same document; an empty parent
// gives an empty entity. m_path stays empty, so GetPath falls back on the document's URL.
CEntity::CEntity(const wchar_t* tag, const CEntity& parent) : m_loadTime(now())
{
    if (!parent.m_node)
        return;
    guarded(wformat(L"CEntity::CEntity with tag (%s)", shown(tag)), [&] {
        checkName(str(tag));
        xmlNodePtr created = xmlNewDocNode(parent.m_doc->doc(), nullptr, x(utf8(tag)), nullptr);
        if (!created)
            fail(kFail, L"Out of memory.");
        parent.m_doc->attach(parent.m_node, created, nullptr);
        hold(parent.m_doc, created);
    });
}

CEntity::~CEntity()
{
    drop();
}

CEntity& CEntity::operator=(const CEntity& other)
{
    if (this == &other)
        return *this;
    // The new node is retained before the old one is released. In the other order, a handle moving
    // within one removed subtree could free the very node it is about to hold.
    std::shared_ptr<XmlEntityDoc> doc = other.m_doc;
    _xmlNode* node = other.m_node;
    if (node)
        doc->retain(node);
    drop();
    m_doc = std::move(doc);
    m_node = node;
    m_path = other.m_path;
    m_loadTime = other.m_loadTime;
    return *this;
}

// Overwrites m_doc and m_node without releasing them, so the handle must be empty on entry:
// constructors start that way and Load calls drop first.
void CEntity::hold(const std::shared_ptr<XmlEntityDoc>& doc, _xmlNode* node)
{
    if (!doc || !node)
        return;
    doc->retain(node);
    m_doc = doc;
    m_node = node;
}

void CEntity::drop()
{
    // The local pointer keeps the document alive until its node has been released; the document
    // may then go when this function ends. On an empty handle nothing is released.
    std::shared_ptr<XmlEntityDoc> doc = std::move(m_doc);
    m_doc.reset();
    if (m_node && doc)
        doc->release(m_node);
    m_node = nullptr;
}

CEntity CEntity::at(_xmlNode* node) const
{
    return CEntity(m_doc, node);
}

_xmlNode* CEntity::element() const
{
    if (!m_node)
        fail(kPointer, L"Invalid pointer");
    return m_node;
}

std::wstring CEntity::FormatPath(const wchar_t* location) const
{
    return str(location);
}

void CEntity::startDocument(const std::wstring& title)
{
    checkName(title);
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    if (!doc)
        fail(kFail, L"Out of memory.");
    // The holder takes over the document before the root is made, so that a failure there does not
    // leak it.
    auto holder = std::make_shared<XmlEntityDoc>(doc);
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, x(utf8(title)), nullptr);
    if (!root)
        fail(kFail, L"Out of memory.");
    xmlDocSetRootElement(doc, root);
    hold(holder, root);
}

// Returns 1 only when the root came from the file. Otherwise it returns 0 but normally leaves a
// usable new document with title as its root, so the result alone does not tell whether the entity
// is valid. The former content is dropped first and does not come back on failure.
int CEntity::Load(const wchar_t* location, const wchar_t* title, int)
{
    int result = 0;
    const std::wstring context = wformat(L"CEntity::Load with lpszLocation (%s) and lpszTitle (%s)",
                                         shown(location), shown(title));
    guarded(
        context,
        [&] {
            drop();
            const std::wstring path = FormatPath(location);
            m_path = path;
            SyncedFileLock lock(path);
            std::wstring error;
            if (xmlDocPtr doc = parseFile(path, &error)) {
                auto holder = std::make_shared<XmlEntityDoc>(doc);
                hold(holder, xmlDocGetRootElement(doc));
                result = m_node ? 1 : 0;
            }
            if (!m_node) {
                startDocument(str(title));
                // The file is there but unreadable: this fresh document must
                // not replace it on the next save.
                if (fileExists(path) && !std::filesystem::is_directory(utf8(path))) {
                    m_doc->unreadablePath = path;
                    platform::wprint(L"Failed to load %s: %s\n", shown(location), error.c_str());
                }
            }
            m_loadTime = now();
        },
        L"  ");
    return result;
}

// Unlike the overload with a title, this one starts no new document: a missing or unreadable file
// leaves the entity empty. For a missing file the load time also stays as it was.
int CEntity::Load(const wchar_t* location, int)
{
    int result = 0;
    guarded(wformat(L"CEntity::Load with lpszLocation (%s)", shown(location)), [&] {
        drop();
        const std::wstring path = FormatPath(location);
        m_path = path;
        if (!fileExists(path)) {
            platform::wprint(L"File %s does not exist\n", path.c_str());
            return;
        }
        SyncedFileLock lock(path);
        if (xmlDocPtr doc = parseFile(path, nullptr)) {
            auto holder = std::make_shared<XmlEntityDoc>(doc);
            hold(holder, xmlDocGetRootElement(doc));
            result = m_node ? 1 : 0;
        } else {
            platform::wprint(L"Failed to load %s\n", shown(location));
        }
        m_loadTime = now();
    });
    return result;
}

// Changes the document in memory, so other handles see the result too. Top-level nodes beside the
// root element, such as comments and processing instructions, are freed, and layout blanks inside
// the root are removed.
bool CEntity::FormatDoc(const wchar_t* location)
{
    bool result = false;
    guarded(wformat(L"CEntity::FormatDoc with lpszLocation (%s)", shown(location)), [&] {
        xmlDocPtr doc = m_doc->doc();
        xmlNodePtr child = doc->children;
        while (child) {
            xmlNodePtr next = child->next;
            if (!isElement(child)) {
                xmlUnlinkNode(child);
                xmlFreeNode(child);
            }
            child = next;
        }
        if (xmlNodePtr root = xmlDocGetRootElement(doc))
            dropLayoutText(*m_doc, root);
        // libxml2 frees this string along with the document, so it has to be a copy from its own
        // allocator and not the literal.
        xmlFree(const_cast<xmlChar*>(doc->encoding));
        doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
        doc->standalone = 1;
        result = true;
    });
    return result;
}

// The path is remembered before anything is written, so it sticks even when the save returns 0.
// Missing folders are created before the check for an empty handle.
int CEntity::Save(const wchar_t* location)
{
    const std::wstring path = FormatPath(location);
    m_path = path;
    if (path.empty())
        return 0;
    const std::wstring folder = platform::fromPath(platform::toPath(path).parent_path());
    if (!folder.empty() && !fileExists(folder))
        osUtils::CreateDirectoryW(folder);
    if (!m_node)
        return 0;
    int result = 0;
    guarded(wformat(L"CEntity::Save with lpszLocation (%s)", shown(location)), [&] {
        SyncedFileLock lock(path);
        // Refuses only while the unreadable file is still there. Saving to another path works, and
        // once the file has been removed the save goes ahead and the mark is cleared below.
        if (samePath(m_doc->unreadablePath, path) && fileExists(path)) {
            platform::wprint(L"File %s could not be read before; it is not overwritten\n", path.c_str());
            return;
        }
        FormatDoc(location);
        writeDocument(m_doc->doc(), path);
        if (samePath(m_doc->unreadablePath, path))
            m_doc->unreadablePath.clear();
        CSyncedFileAdmin::SetModified(path);
        m_loadTime = now();
        result = 1;
    });
    return result;
}

int CEntity::Save()
{
    const std::wstring path = GetPath();
    return Save(path.c_str());
}

std::wstring CEntity::GetPath() const
{
    if (!m_node)
        return std::wstring();
    return m_path.empty() ? GetFullPath() : m_path;
}

// Works from the URL that libxml2 keeps in the document, not from m_path, and reduces a file URL
// to a plain path with its leading slash.
std::wstring CEntity::GetFullPath() const
{
    std::wstring result;
    if (!m_node || !m_node->doc || !m_node->doc->URL)
        return result;
    guarded(L"CEntity::GetFullPath", [&] {
        result = removeAll(wide(m_node->doc->URL), L"file:///", L"/");
        result = removeAll(result, L"file://", L"");
        if (!result.empty())
            result = strUtil::cleanFilePath(result);
    });
    return result;
}

CEntity CEntity::GetRoot() const
{
    if (!m_node)
        return CEntity();
    // Climbs through element parents only, so in a removed subtree the result is the top of that
    // subtree and not the document's root.
    xmlNodePtr top = m_node;
    while (isElement(top->parent))
        top = top->parent;
    return at(top);
}

// On the root element of a document with a URL, this also deletes the file on disk, and an error
// in doing so is ignored. On an inner element it only edits the document. An element that has
// already been removed has no parent and gives 0; after a removal, this handle still holds the
// element.
int CEntity::Delete()
{
    if (!m_node)
        return 0;
    xmlDocPtr doc = m_node->doc;
    if (doc && m_node->parent == reinterpret_cast<xmlNodePtr>(doc) && doc->URL) {
        const std::wstring url = removeAll(wide(doc->URL), L"file:///", L"/");
        if (!url.empty()) {
            std::error_code ignored;
            std::filesystem::remove(utf8(url), ignored);
        }
    }
    if (!m_node->parent)
        return 0;
    m_doc->detach(m_node);
    return 1;
}

std::wstring CEntity::ToString(bool withDeclaration) const
{
    std::wstring result;
    if (!m_node)
        return result;
    guarded(L"CEntity::ToString", [&] {
        if (withDeclaration) {
            result = L"<?xml version=\"1.0\"";
            // The encoding is optional in the declaration: a missing name, or one shorter than two
            // characters, is left out.
            const xmlChar* encoding = m_node->doc ? m_node->doc->encoding : nullptr;
            if (encoding && xmlStrlen(encoding) >= 2)
                result += L" encoding=\"" + wide(encoding) + L"\"";
            result += L"?>\n";
        }
        result += elementXml(m_node);
    });
    return result;
}

int CEntity::IsValid() const
{
    return m_node ? 1 : 0;
}

// Compares node identity, not content: two elements with equal text differ, and two empty handles
// are not the same either.
bool CEntity::IsSame(const CEntity& other) const
{
    return m_node && other.m_node && m_node == other.m_node;
}

bool CEntity::IsInSameDoc(const CEntity& other) const
{
    return m_node && other.m_node && m_node->doc == other.m_node->doc;
}

int CEntity::operator++()
{
    return GetNextSiblingEntity();
}

int CEntity::operator--()
{
    return GetPreviousSiblingEntity();
}
