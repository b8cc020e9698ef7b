#pragma once

#include "platform/CString.h"

#include <vector>

// An ordered, growable list of texts indexed from 0.
class CStringArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    // Returns the new entry's index.
    int Add(const CString& text);
    void RemoveAll() { m_items.clear(); }
    // Throws std::out_of_range for an index outside the array.
    const CString& GetAt(int index) const;
    CString& ElementAt(int index);
    const CString& operator[](int index) const { return GetAt(index); }
    CString& operator[](int index) { return ElementAt(index); }

private:
    std::vector<CString> m_items;
};
