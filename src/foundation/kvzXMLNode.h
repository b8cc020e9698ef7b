#pragma once

#include <string>
#include <vector>

class kvz_xml_impl;
struct QueryRecord;

// Tree-control item handles carry a node pointer.
static_assert(sizeof(unsigned long) >= sizeof(void*));

// A cursor on one node of a kvzXMLFile document. It owns nothing: it stays
// usable only while its file object lives, the document is neither closed nor
// replaced, and its node has not been removed. One thread at a time per
// document.
//
// Errors the DOM raises for bad input (a name that is not an XML name, a node
// of another document) reach the caller.
class kvzXMLNode {
public:
    kvzXMLNode() = default;
    kvzXMLNode(kvz_xml_impl* holder, void* node) : m_holder(holder), m_node(node) {}
    kvzXMLNode(const kvzXMLNode&) = default;
    kvzXMLNode& operator=(const kvzXMLNode&) = default;
    ~kvzXMLNode() = default;

    bool operator==(const kvzXMLNode& other) const
    {
        return m_holder == other.m_holder && m_node == other.m_node;
    }
    bool operator!=(const kvzXMLNode& other) const { return !(*this == other); }

    bool isValid() const { return m_holder && m_node; }
    kvz_xml_impl* getImplementation() const { return m_holder; }
    // The node as an item handle for tree and list controls; unsigned long
    // holds a pointer on this platform (LP64).
    unsigned long toTreeItem() const { return reinterpret_cast<unsigned long>(m_node); }
    kvzXMLNode getRootElement() const;
    // The document's file path: its URI without the "file://" scheme (and
    // without the separator before a drive letter).
    std::wstring getDocPath() const;
    // The node as the file's writer lays it out, after the same tidy as a save.
    std::wstring toString() const;

    // Navigation. The switchTo forms move this cursor and return isValid();
    // a failed move leaves it invalid.
    kvzXMLNode getFirstChild() const;
    bool switchToFirstChild();
    kvzXMLNode getLastChild() const;
    bool switchToLastChild();
    kvzXMLNode getChild(int index) const;
    bool switchToChild(int index);
    kvzXMLNode getNextElement() const;
    bool switchToNextElement();
    kvzXMLNode& operator++();
    void operator++(int);
    kvzXMLNode getPreviousElement() const;
    bool switchToPreviousElement();
    kvzXMLNode& operator--();
    void operator--(int);
    kvzXMLNode getParent() const;
    bool switchToParent();
    kvzXMLNode getChildByName(const wchar_t* name, bool create) const;
    bool switchToChildByName(const wchar_t* name);
    int getChildrenByName(std::vector<kvzXMLNode>& out, const wchar_t* name, bool recursive) const;
    int getChildCount() const;

    // Attributes, texts and numbers.
    std::wstring getAttribute(const wchar_t* name, const wchar_t* defaultValue) const;
    bool getAttribute(wchar_t* buffer, unsigned size, const wchar_t* name) const;
    std::string getAttributeANSI(const wchar_t* name, const char* defaultValue) const;
    int getAttributeInt(const wchar_t* name, int defaultValue) const;
    bool getAttributeInt(int& out, const wchar_t* name) const;
    double getAttributeDouble(const wchar_t* name, double defaultValue) const;
    bool getAttributeDouble(double& out, const wchar_t* name) const;
    bool hasAttribute(const wchar_t* name) const;
    std::wstring getValue() const;
    bool getValue(wchar_t* buffer, unsigned size) const;
    std::wstring getName() const;
    bool getName(wchar_t* buffer, unsigned size) const;
    std::wstring getCDATAValue() const;
    std::wstring getValueByName(const std::wstring& name, const std::wstring& defaultValue) const;
    bool getInt(const wchar_t* name, int& out) const;
    int getIntChild(const wchar_t* name, int defaultValue) const;
    bool getDouble(const wchar_t* name, double& out) const;
    double getDoubleChild(const wchar_t* name, double defaultValue) const;
    void getAttributes(std::vector<std::wstring>& names, std::vector<std::wstring>& values,
                       bool valuesOnly) const;

    // Setters; false when the cursor is not on an element.
    bool setAttribute(const std::wstring& name, const std::wstring& value);
    bool setAttribute(const wchar_t* name, const wchar_t* value);
    bool setAttribute(const wchar_t* name, const std::string& value);
    bool setAttributeInt(const wchar_t* name, int value);
    bool setAttributeDouble(const wchar_t* name, double value, int decimals);
    void setAttributes(const std::vector<std::wstring>& names, const std::vector<std::wstring>& values);
    bool setAttributes(const wchar_t* const* names, const wchar_t* const* values, int count);
    bool setValue(const wchar_t* text);
    bool setValueInt(int value);
    bool setValueDouble(double value, int decimals);
    bool setElementChild(const wchar_t* name, const wchar_t* text, bool create);
    bool setElementChild(const wchar_t* name, int value, bool create);
    bool setCDATAValue(const wchar_t* name, const wchar_t* value);
    bool setDateTime(const wchar_t* name, int year, int month, int day, int hour, int minute, int second,
                     bool date, bool time);
    bool getDateTime(const wchar_t* name, int& year, int& month, int& day, int& hour, int& minute,
                     int& second) const;

    // Removal and structure.
    bool removeAttribute(const wchar_t* name) const;
    void removeAttributes(const std::vector<std::wstring>& names) const;
    bool removeValue() const;
    bool removeChildByName(const wchar_t* name) const;
    bool removeElement();
    bool removeAndSwitchToNextElement();
    int removeAllChildren() const;
    kvzXMLNode createElement(const wchar_t* name, const wchar_t* value);
    kvzXMLNode appendChild(const kvzXMLNode& node);
    kvzXMLNode cloneNode(bool deep);
    kvzXMLNode importNode(const kvzXMLNode& node);
    bool insertBefore(const kvzXMLNode& node) const;
    bool insertAfter(const kvzXMLNode& node) const;
    bool isEqualNode(const kvzXMLNode& other, bool structural) const;

    // Searches among the elements below this node, in document order; a null
    // or "*" element name stands for every element.
    kvzXMLNode findElementByAttribute(const wchar_t* element, const wchar_t* attribute, const wchar_t* value,
                                      bool create);
    // Searches the whole document, whatever this node is.
    kvzXMLNode findElementByAttribute(const wchar_t* element, const wchar_t* attribute, const wchar_t* value,
                                      const wchar_t* attribute2, const wchar_t* value2);
    int findElementsByAttribute(std::vector<kvzXMLNode>& out, const wchar_t* element, const wchar_t* attribute,
                                const wchar_t* value) const;
    int setElementsAttribute(const wchar_t* attribute, const wchar_t* value, const wchar_t* element);
    int setElementsAttributeInt(const wchar_t* attribute, int value, const wchar_t* element);

    // Schema-steered comparison, merge and difference files (kvzXMLMerge.cpp).
    void findNodes(const QueryRecord& record, std::vector<kvzXMLNode>& out, bool create, bool directChildren) const;
    int findLeafElements(std::vector<kvzXMLNode>& out, const std::vector<QueryRecord>& path, const kvzXMLNode& start,
                         bool create, bool directChildren) const;
    int findLeafElements(std::vector<kvzXMLNode>& out, const kvzXMLNode& schemaRoot, const kvzXMLNode& start) const;
    int findEqualNodes(std::vector<kvzXMLNode>& out, const kvzXMLNode& schemaRoot, const kvzXMLNode& nodeRoot,
                       const kvzXMLNode& node, bool create) const;
    kvzXMLNode findEqualNode(const kvzXMLNode& schemaRoot, const kvzXMLNode& nodeRoot, const kvzXMLNode& node,
                             bool create);
    void saveDiff(const kvzXMLNode& schemaRoot, const kvzXMLNode& x, const kvzXMLNode& y, bool mergeMode, bool whole);
    void merge(const kvzXMLNode& schemaRoot, const kvzXMLNode& y, bool whole);
    void mergeDiff(const kvzXMLNode& schemaRoot, const kvzXMLNode& x, const kvzXMLNode& y);

private:
    kvzXMLNode at(void* node) const { return kvzXMLNode(m_holder, node); }
    bool moveTo(const kvzXMLNode& target);

    kvz_xml_impl* m_holder = nullptr;
    void* m_node = nullptr;
};
