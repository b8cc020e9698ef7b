#pragma once

#include <string>

class kvzXMLNode;

// A caption font by face name, cell height and weight, as a button style
// holds it and as its font element stores it.
class FontDescriptor {
public:
    FontDescriptor() { Reset(); }
    FontDescriptor(const FontDescriptor& other) { Assign(other); }
    ~FontDescriptor() = default;
    FontDescriptor& operator=(const FontDescriptor& other)
    {
        Assign(other);
        return *this;
    }

    bool operator==(const FontDescriptor& other) const;
    bool operator!=(const FontDescriptor& other) const { return !(*this == other); }
    // By size, then weight (not bold first), then face name code unit by
    // code unit.
    bool operator<(FontDescriptor other) const;

    // "Tahoma", 16, bold.
    void Reset();
    // A missing name reads as empty, a missing size as 16, a missing bold
    // as bold.
    void Load(const kvzXMLNode& node);
    // Bold is stored by leaving the attribute out.
    void Store(kvzXMLNode& node) const;

    std::wstring name;
    int size = 16;
    bool bold = true;

private:
    void Assign(const FontDescriptor& other);
};
