#pragma once

#include "foundation/kvzXMLNode.h"

#include <memory>
#include <string>
#include <vector>

class kvz_xml_impl;

// One XML document held in memory: opened from a file or started empty,
// navigated and edited through kvzXMLNode cursors, saved to a file. A file is
// read and written under its per-file lock, so readers and writers of one
// path in this process never overlap with a write.
//
// Move-only: the holder that every cursor of this file points at has exactly
// one owner. A moved-from file is empty and fails every operation; cursors
// made before the move stay valid with the new owner.
//
// Not synchronised: one thread at a time per file object and its cursors.
class kvzXMLFile {
public:
    // One edit of batchEdit; an empty text or attribute name means none.
    struct EditRecord {
        std::wstring parentName;
        std::wstring elementName;
        std::wstring text;
        std::wstring attributeName;
        std::wstring attributeValue;
    };

    kvzXMLFile();
    ~kvzXMLFile();
    kvzXMLFile(kvzXMLFile&& other) noexcept;
    kvzXMLFile& operator=(kvzXMLFile&& other) noexcept;
    kvzXMLFile(const kvzXMLFile&) = delete;
    kvzXMLFile& operator=(const kvzXMLFile&) = delete;

    // With refuseIfOpen true, a loaded document makes the call fail and stays;
    // with false it is closed first. A file that is missing or does not parse
    // leaves the object empty.
    bool open(const std::wstring& path, bool refuseIfOpen);
    bool open(const wchar_t* path, bool refuseIfOpen);
    // Why the last open of a file failed: "cannot be read", "not XML:
    // line N: ..." for a file that does not parse, or "refused: ..." for one
    // whose text would expand past kvzxml::expandedTextLimit (also printed,
    // with the path); empty after one that opened.
    std::wstring openError() const;
    bool newDocument(const wchar_t* rootName, bool refuseIfOpen);
    bool close();
    // Writes the whole document, re-indented; a failed save keeps both the
    // loaded document and the earlier file.
    bool save(const wchar_t* path);
    bool isDocumentOpen() const;
    // Whether the file at path reads as XML within the expansion limit; this
    // object's document is untouched.
    bool checkDocument(const std::wstring& path);

    kvzXMLNode getRootElement() const;
    std::wstring getDocumentPath() const;
    bool getDocumentPath(wchar_t* buffer, unsigned size) const;
    bool owns(const kvzXMLNode& node) const;
    kvzXMLNode fromTreeItem(unsigned long item) const;

    // Document-wide searches over the elements by tag name in document order.
    kvzXMLNode findElementByAttribute(const wchar_t* element, const wchar_t* attribute, const wchar_t* value);
    kvzXMLNode findElementByAttribute(const wchar_t* element, const wchar_t* attribute, const wchar_t* value,
                                      const wchar_t* attribute2, const wchar_t* value2);
    kvzXMLNode findElementByAttributeInt(const wchar_t* element, const wchar_t* attribute, int value);
    kvzXMLNode findElementByValue(const wchar_t* element, const wchar_t* value);
    // node is a handle as from kvzXMLNode::toTreeItem; null means the whole document.
    int findElements(std::vector<kvzXMLNode>& out, const wchar_t* attribute, const wchar_t* value, void* node,
                     const wchar_t* element) const;
    int findElementsInt(std::vector<kvzXMLNode>& out, const wchar_t* attribute, int value, void* node,
                        const wchar_t* element) const;
    kvzXMLNode findVarElementByAttribute(const std::string& id);
    int removeAttributes(const wchar_t* attribute, const wchar_t* value, const wchar_t* element);

    // type 0 sets, 1 removes, 2 adds; see EditRecord.
    void batchEdit(int type, const std::vector<kvzXMLNode>& nodes, const std::vector<EditRecord>& edits);

    // Schema-steered comparison, merge and difference files (kvzXMLMerge.cpp).
    // The merges change only this file's document; nothing is saved.
    kvzXMLNode findEqualNode(const kvzXMLFile& schema, kvzXMLFile& target, const kvzXMLNode& node, bool create);
    int findEqualNodes(std::vector<kvzXMLNode>& out, const kvzXMLFile& schema, kvzXMLFile& target,
                       const kvzXMLNode& node, bool create);
    int findLeafElements(std::vector<kvzXMLNode>& out, const kvzXMLFile& schema, const kvzXMLNode& start);
    int findLeafElements(std::vector<kvzXMLNode>& out, const std::vector<QueryRecord>& path, const kvzXMLNode& start,
                         bool create, bool directChildren) const;
    void merge(const kvzXMLFile& schema, const std::wstring& path, bool whole);
    void mergeDiff(const kvzXMLFile& schema, const std::wstring& xPath, const std::wstring& yPath);
    void revertDiff(const kvzXMLFile& schema, const std::wstring& xPath, const std::wstring& yPath);

private:
    void applyFiles(const kvzXMLFile& schema, const kvzXMLFile& x, const kvzXMLFile& y, bool mergeMode, bool whole,
                    const kvzXMLFile& rootAttributes, const kvzXMLFile& uri);
    bool passesOpenRule(bool refuseIfOpen);
    kvzXMLNode at(void* node) const;

    std::unique_ptr<kvz_xml_impl> m_impl;
};
