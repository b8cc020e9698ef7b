/*
 * Walks a combo box's list as a COM string enumerator. Next reads each text from the control by
 * message, and m_index is the place that Next, Skip and Reset share.
 */
#include "Patient/CComboBoxEnum.h"

#include "platform/gui/CComboBox.h"

#include <algorithm>
#include <new>

CComboBoxEnum::CComboBoxEnum(CComboBox* combo) : m_combo(combo) {}

HRESULT CComboBoxEnum::QueryInterface(REFIID id, void** object)
{
    if (!object)
        return E_POINTER;
    if (id == IID_IUnknown || id == IID_IEnumString) {
        *object = static_cast<IEnumString*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

unsigned long CComboBoxEnum::AddRef()
{
    return ++m_references;
}

unsigned long CComboBoxEnum::Release()
{
    // The count is kept in a local because the member is gone after the delete.
    const unsigned long left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CComboBoxEnum::Next(unsigned long count, wchar_t** strings, unsigned long* fetched)
{
    if (!m_combo)
        return E_POINTER;
    if (count == 0)
        count = 1;
    unsigned long given = 0;
    const int items = static_cast<int>(m_combo->SendMessage(CB_GETCOUNT));
    while (strings && given < count && m_index < items) {
        // CB_ERR is negative, so a failed length counts as 0, and the terminator written before
        // the copy leaves an empty string if that fails. The caller frees each string with
        // CoTaskMemFree.
        const auto length = static_cast<std::size_t>(std::max<LRESULT>(m_combo->SendMessage(CB_GETLBTEXTLEN, m_index), 0));
        auto* text = static_cast<wchar_t*>(CoTaskMemAlloc((length + 1) * sizeof(wchar_t)));
        if (!text)
            break;
        text[0] = L'\0';
        m_combo->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(m_index), reinterpret_cast<LPARAM>(text));
        strings[given++] = text;
        ++m_index;
    }
    if (fetched)
        *fetched = given;
    // With 3 items and m_index at 2, asking for 2 gives one string and S_FALSE.
    return given == count ? S_OK : S_FALSE;
}

HRESULT CComboBoxEnum::Skip(unsigned long count)
{
    if (!m_combo)
        return E_POINTER;
    const int last = static_cast<int>(m_combo->SendMessage(CB_GETCOUNT)) - 1;
    const long long next = static_cast<long long>(m_index) + count;
    // With 5 items and m_index at 3, skipping 4 gives min(7, 4) = 4. An empty list has last = -1,
    // which the max lifts to 0.
    m_index = static_cast<int>(std::max(std::min<long long>(next, last), 0LL));
    return S_OK;
}

HRESULT CComboBoxEnum::Reset()
{
    m_index = 0;
    return S_OK;
}

HRESULT CComboBoxEnum::Clone(IEnumString** copy)
{
    if (!copy)
        return E_POINTER;
    *copy = new (std::nothrow) CComboBoxEnum(m_combo);
    return *copy ? S_OK : E_OUTOFMEMORY;
}
