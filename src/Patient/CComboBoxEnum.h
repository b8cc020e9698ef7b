#pragma once

#include "platform/EnumString.h"

#include <atomic>

class CComboBox;

// The texts of a combo box's list, read live: items added or removed later
// are offered at the next enumeration. Reference-counted; the last Release
// deletes it.
class CComboBoxEnum : public IEnumString {
public:
    // Holds one reference for its maker.
    explicit CComboBoxEnum(CComboBox* combo);

    HRESULT QueryInterface(REFIID id, void** object) override;
    unsigned long AddRef() override;
    unsigned long Release() override;
    // A count of 0 counts as 1.
    HRESULT Next(unsigned long count, wchar_t** strings, unsigned long* fetched) override;
    // Stops at the last item.
    HRESULT Skip(unsigned long count) override;
    HRESULT Reset() override;
    // A new enumerator over the same box, at its start.
    HRESULT Clone(IEnumString** copy) override;

private:
    ~CComboBoxEnum() override = default;

    int m_index = 0;
    CComboBox* m_combo;
    std::atomic<unsigned long> m_references{1};
};
