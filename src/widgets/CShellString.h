#pragma once

#include "platform/CString.h"
#include "platform/ShellNamespace.h"
#include "widgets/CShellPidl.h"

#include <cstdint>

// A display name as the shell hands it over (STRRET), with the item it
// names, since an 8-bit name may lie inside that item's list.
class CShellString {
public:
    CShellString();
    // Copies own their name: a wide name from the shell allocator is
    // duplicated, so each object frees its own.
    CShellString(const CShellString& other);
    CShellString& operator=(const CShellString& other);
    virtual ~CShellString();

    // Frees the name held, keeps a copy of `item`, presets the record's type
    // and returns the record for the shell to fill.
    STRRET* GetPointer(LPCITEMIDLIST item, std::uint32_t type);

    // STRRET_WSTR the wide text; STRRET_OFFSET the 8-bit text at the offset
    // into the kept list, up to a 0 byte or the end of the element it lies
    // in; STRRET_CSTR the 8-bit text of the record, up to a 0 byte or the
    // record's end. 8-bit text is Windows-1252. Empty for any other type and
    // for an offset outside the list.
    operator CString() const;

    // Frees a wide name and clears the record to zeros.
    void Destroy();

private:
    CString offsetText() const;

    CShellPidl m_item;
    STRRET m_name;
};
