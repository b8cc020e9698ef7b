#pragma once

#include "foundation/CEntity.h"
#include "platform/CString.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <vector>

// A named list of items loaded from one XML element (the group's type is the
// element's tag) and saved as one. T and U are the same item type in every
// use; items are appended, removed by their own operator== and reordered.
template <typename T, typename U>
class CItemGroup : public std::vector<T> {
public:
    CItemGroup() = default;
    explicit CItemGroup(const CString& name) : m_name(name) {}
    CItemGroup(const CItemGroup& other) = default;
    CItemGroup& operator=(const CItemGroup& other) = default;
    virtual ~CItemGroup() = default;

    const CString& getName() const { return m_name; }
    const CString& getType() const { return m_type; }

    void add(const U& item) { this->push_back(item); }
    CItemGroup& operator+(const U& item)
    {
        add(item);
        return *this;
    }
    CItemGroup& operator+=(const U& item) { return *this + item; }
    // Both change this group, as the += form does.
    CItemGroup& operator+(const CItemGroup& other)
    {
        const std::vector<T> items(other); // other may be this group
        this->insert(this->end(), items.begin(), items.end());
        return *this;
    }
    CItemGroup& operator+=(const CItemGroup& other) { return *this + other; }

    // The first equal item only.
    void remove(const U& item)
    {
        const auto it = std::find(this->begin(), this->end(), item);
        if (it != this->end())
            this->erase(it);
    }
    void swap(unsigned a, unsigned b)
    {
        if (a == b || a >= this->size() || b >= this->size())
            return;
        std::swap((*this)[a], (*this)[b]);
    }

    bool operator<(const CItemGroup& other) const { return m_name.Compare(other.m_name) < 0; }
    bool operator<=(const CItemGroup& other) const { return m_name.Compare(other.m_name) <= 0; }
    bool operator>(const CItemGroup& other) const { return m_name.Compare(other.m_name) > 0; }
    bool operator>=(const CItemGroup& other) const { return m_name.Compare(other.m_name) >= 0; }

    // Appends one item per child element, whatever its tag and whether the
    // item reads it; the group is not cleared. True when the element exists.
    bool load(const CEntity& element)
    {
        for (CEntity child = element.GetFirstChildEntity(); child.IsValid(); child.GetNextSiblingEntity())
            this->push_back(T(child));
        m_name = CString(element.GetAttribute(L"name"));
        m_type = CString(element.GetNodeName());
        return element.IsValid();
    }

    // Appends the group as an element named tag; its type is not written.
    bool save(const CEntity& parent, const CString& tag) const
    {
        CEntity element(tag, parent);
        if (!element.IsValid())
            return false;
        element.SetAttribute(L"name", m_name.str());
        for (const T& item : *this)
            item.save(element);
        CEntity(parent).SetValue(element);
        return true;
    }

    void print() const
    {
        platform::wprint(L"Name: %s\nType: %s\n", m_name.str().c_str(), m_type.str().c_str());
        for (const T& item : *this)
            item.print();
    }

private:
    CString m_name;
    CString m_type;
};
