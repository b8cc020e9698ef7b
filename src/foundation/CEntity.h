#pragma once

#include "foundation/CEntityValue.h"
#include "platform/DateTime.h"
#include "platform/SystemTime.h"
#include "platform/WideFormat.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct _xmlNode;
class XmlEntityDoc;

// A handle to one element of an XML document held in memory (libxml2).
//
// Copies, assignments and every entity made from a node of the same document
// share that document: an edit through one is seen through all, and the
// document is freed when the last handle on any of its nodes goes. An element
// removed from its document stays usable through the handles that hold it
// and is freed once none does. An entity that holds no element is "empty";
// every operation on it returns its "nothing" result (empty text, empty
// entity, 0 or false).
//
// The element itself is reached only through the members of this class,
// never through parser types: callers that used the document model's element
// interface directly use GetNodeName (tag name), GetAttribute, HasAttribute,
// SetAttribute and RemoveAttribute, GetText and SetText (text), ToString(false)
// (the element's XML), GetParent, HasChildElements, SetValue(child) (append a
// child) and Delete() (remove from the parent).
//
// Failures are printed as one line on standard output and answered with the
// "nothing" result; nothing is logged and nothing is thrown. No locking: one
// thread at a time per document. Loading and saving a path take its per-file
// lock (CSyncedFileAdmin). Parsing never loads external entities, DTDs or
// anything from the network.
class CEntity {
public:
    using AttributeMap = std::map<std::wstring, std::wstring>;

    CEntity();
    CEntity(const CEntity& other);
    CEntity(const wchar_t* location, const wchar_t* title, int async);
    CEntity(const wchar_t* location, int async);
    explicit CEntity(const wchar_t* title);
    CEntity(const wchar_t* tag, const CEntity& parent);
    virtual ~CEntity();
    CEntity& operator=(const CEntity& other);

    // Documents and files.
    int Load(const wchar_t* location, const wchar_t* title, int async);
    int Load(const wchar_t* location, int async);
    int Save(const wchar_t* location);
    int Save();
    std::wstring GetPath() const;
    std::wstring GetFullPath() const;
    CEntity GetRoot() const;
    int Delete();
    std::wstring ToString(bool withDeclaration) const;
    int IsValid() const;
    bool IsSame(const CEntity& other) const;
    bool IsInSameDoc(const CEntity& other) const;
    const SYSTEMTIME& GetLoadTime() const { return m_loadTime; }
    int operator++();
    int operator--();

    // Queries, transforms and validation. A format's "%s" that stands for a
    // value takes the result of QuoteStr.
    template <typename... Args>
    CEntity Query(const wchar_t* format, Args... args) const
    {
        static_assert(platform::kFormatArguments<Args...>);
        return queryOne(format, args...);
    }
    template <typename... Args>
    int Query(std::vector<CEntity>& out, const wchar_t* format, Args... args) const
    {
        static_assert(platform::kFormatArguments<Args...>);
        return queryAll(out, format, args...);
    }
    template <typename... Args>
    static CEntity QueryDoc(const wchar_t* location, const wchar_t* format, Args... args)
    {
        static_assert(platform::kFormatArguments<Args...>);
        return queryDocOne(location, format, args...);
    }
    template <typename... Args>
    static int QueryDoc(std::vector<CEntity>& out, const wchar_t* location, const wchar_t* format, Args... args)
    {
        static_assert(platform::kFormatArguments<Args...>);
        return queryDocAll(out, location, format, args...);
    }
    static std::wstring QuoteStr(const std::wstring& value);
    template <typename... Args>
    int Delete(const wchar_t* format, Args... args)
    {
        static_assert(platform::kFormatArguments<Args...>);
        return deleteFormatted(format, args...);
    }
    static CEntity Transform(const wchar_t* src, const wchar_t* xsl);
    static int Transform(const wchar_t* src, const wchar_t* xsl, const wchar_t* out);
    int Validate(const wchar_t* schema, std::wstring& errorText) const;
    static int Validate(const wchar_t* xmlPath, const wchar_t* schema, std::wstring& errorText);

    // Attributes.
    std::wstring GetAttribute(const wchar_t* lpszTag, const wchar_t* lpszDefault = nullptr) const;
    bool HasAttribute(const wchar_t* name) const;
    int GetAttributeInt(const wchar_t* name, int defaultValue) const;
    double GetAttributeDouble(const wchar_t* name, double defaultValue) const;
    int GetAttributes(AttributeMap& map, bool all) const;
    int SetAttribute(const wchar_t* name, const CEntityValue& value) const;
    int SetAttribute(const wchar_t* name, const wchar_t* value) const;
    int SetAttribute(const wchar_t* name, const std::wstring& value) const;
    int SetAttribute(const wchar_t* name, int value) const;
    int SetAttribute(const wchar_t* name, unsigned int value) const;
    int SetAttribute(const wchar_t* name, unsigned long value) const;
    int SetAttribute(const wchar_t* name, double value) const;
    int SetAttributeDouble(const wchar_t* name, double value, int decimals) const;
    void SetAttributes(const AttributeMap& map) const;
    int RemoveAttribute(const wchar_t* name) const;
    void RemoveAttributes(const AttributeMap& map) const;
    int SetChildrenAttribute(const wchar_t* name, const CEntityValue& value, const wchar_t* childTag) const;
    int SetChildrenAttribute(const wchar_t* name, const wchar_t* value, const wchar_t* childTag) const;
    int SetChildrenAttribute(const wchar_t* name, const std::wstring& value, const wchar_t* childTag) const;
    int SetChildrenAttribute(const wchar_t* name, int value, const wchar_t* childTag) const;
    int SetChildrenAttribute(const wchar_t* name, unsigned int value, const wchar_t* childTag) const;
    int SetChildrenAttribute(const wchar_t* name, unsigned long value, const wchar_t* childTag) const;
    int SetChildrenAttribute(const wchar_t* name, double value, const wchar_t* childTag) const;
    int SetChildrenAttributeDouble(const wchar_t* name, double value, const wchar_t* childTag, int decimals) const;

    // Text and CDATA.
    std::wstring GetText(const wchar_t* lpszDefault = nullptr) const;
    int SetText(const wchar_t* lpszValue);
    std::wstring GetCDATAValue(const wchar_t* lpszDefault = nullptr) const;
    int SetCDATAValue(const wchar_t* tag, const wchar_t* value);

    // Child values; the tag is a query text of element names.
    CEntity GetValueEntity(const wchar_t* lpszSearch, bool create) const;
    std::wstring GetValueString(const wchar_t* lpszTag, const wchar_t* lpszDefault = nullptr) const;
    int GetValueInt(const wchar_t* tag, int defaultValue) const;
    double GetValueDouble(const wchar_t* tag, double defaultValue) const;
    int SetValue(const wchar_t* tag, const CEntityValue& value);
    int SetValue(const wchar_t* tag, int value);
    CEntity SetValue(CEntity& child);
    COleDateTime GetValueDateTime(const wchar_t* tag) const;
    int SetValueDateTime(const wchar_t* tag, const COleDateTime& date, int setDate, int setTime,
                         int deleteWhenInvalid);

    // Navigation and child elements.
    CEntity GetFirstChildEntity() const;
    CEntity GetLastChildEntity() const;
    int GetNextSiblingEntity();
    int GetPreviousSiblingEntity();
    CEntity GetParent() const;
    std::wstring GetNodeName() const;
    int GetNodeType() const;
    int GetChildElements(std::vector<CEntity>& out) const;
    int GetChildrenByName(std::vector<CEntity>& out, const wchar_t* name, bool recursive) const;
    int CountChildElements() const;
    bool HasChildElements() const;
    CEntity CreateChild(const wchar_t* tag, const wchar_t* attributeName, const CEntityValue& value);
    int DeleteChildren();
    CEntity InsertAfter(CEntity node) const;
    CEntity InsertBefore(CEntity node) const;
    void MoveToEnd() const;

    // Comparison, copies, merges and difference files.
    bool operator==(const CEntity& other) const;
    bool operator!=(const CEntity& other) const;
    bool IsEqual(const CEntity& other) const;
    CEntity FindEntity(const wchar_t* tag, const wchar_t* attribute, const wchar_t* value, bool local) const;
    CEntity Clone(bool makeRoot) const;
    CEntity AppendClone() const;
    CEntity InsertCloneAfter() const;
    CEntity InsertCloneBefore() const;
    int FindLeafElements(std::vector<CEntity>& out, const CEntity& schemaRoot, const CEntity& start) const;
    int FindEqualNodes(std::vector<CEntity>& out, const CEntity& schemaRoot, const CEntity& nodeRoot,
                       const CEntity& node, bool create) const;
    CEntity FindEqualNode(const CEntity& schemaRoot, const CEntity& nodeRoot, const CEntity& node,
                          bool create) const;
    void SaveDiff(const CEntity& schemaRoot, const CEntity& x, const CEntity& y, bool mergeMode, bool whole);
    void Merge(const CEntity& schemaRoot, const CEntity& y, bool whole);
    void MergeDiff(const CEntity& schemaRoot, const CEntity& x, const CEntity& y);

private:
    CEntity queryOne(const wchar_t* format, ...) const;
    int queryAll(std::vector<CEntity>& out, const wchar_t* format, ...) const;
    static CEntity queryDocOne(const wchar_t* location, const wchar_t* format, ...);
    static int queryDocAll(std::vector<CEntity>& out, const wchar_t* location, const wchar_t* format, ...);
    int deleteFormatted(const wchar_t* format, ...);

    CEntity(const std::shared_ptr<XmlEntityDoc>& doc, _xmlNode* node);
    void hold(const std::shared_ptr<XmlEntityDoc>& doc, _xmlNode* node);
    void drop();
    CEntity at(_xmlNode* node) const; // an entity on node of this document (empty unless an element)
    _xmlNode* element() const; // throws the empty-handle error when empty
    std::wstring FormatPath(const wchar_t* location) const;
    bool FormatDoc(const wchar_t* location);
    CEntity queryFirst(const std::wstring& query) const;
    int queryList(std::vector<CEntity>& out, const std::wstring& query) const;
    int deleteMatches(const std::wstring& query);
    static int validateFile(const wchar_t* xmlPath, const wchar_t* schema, std::wstring& errorText);
    void startDocument(const std::wstring& title);
    int setAttributeText(const wchar_t* name, const std::wstring& text) const;
    int setChildrenAttributeText(const wchar_t* name, const std::wstring& text, const wchar_t* childTag) const;
    void convertOlderDateTime(const wchar_t* tag, const CEntity& child);
    CEntity bestEqual(const std::vector<CEntity>& candidates, const CEntity& node) const;
    CEntity copyInto(const CEntity& node) const;
    CEntity insertNode(CEntity node, bool after) const;
    int moveSibling(bool next);

    std::shared_ptr<XmlEntityDoc> m_doc;
    _xmlNode* m_node = nullptr;
    std::wstring m_path;
    SYSTEMTIME m_loadTime{};
};
