#include "console/Amulet.h"

#include <string>

namespace {

AmuletButton flipButton(const wchar_t* key, int id, int page, int count)
{
    AmuletButton flip;
    flip.key = key + std::to_wstring(page) + std::to_wstring(count);
    flip.label = std::to_wstring(page) + L"/" + std::to_wstring(count);
    flip.id = id;
    return flip;
}

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

} // namespace

int CAmulet::AddButton(int type, const std::wstring& key, const std::wstring& label, int id, int param,
                       bool selected, int attribute, bool noLimit, int index)
{
    AmuletButtonList* list = type == AmuletHeaderButton ? &m_headerButtons
                             : type == AmuletBodyButton ? &m_bodyButtons
                             : type == AmuletFixedButton ? &m_fixedButtons
                                                         : nullptr;
    if (!list)
        return 0;
    auto button = std::make_unique<AmuletButton>();
    button->key = key;
    button->label = label;
    button->id = id;
    button->param = param;
    button->selected = selected;
    button->attribute = attribute;
    button->noLimit = noLimit;
    if (index < 0 || index >= static_cast<int>(list->size())) {
        list->push_back(std::move(button));
        return index < 0 ? static_cast<int>(list->size()) - 1 : index;
    }
    list->insert(list->begin() + index, std::move(button));
    return index;
}

void CAmulet::AddExtendedChar(std::wstring& text, wchar_t c)
{
    text += static_cast<wchar_t>(16);
    text += static_cast<wchar_t>(c - 96);
}

int CAmulet::GenerateHeaderPages()
{
    m_headerPages.clear();
    m_headerPage = 1;
    const int n = static_cast<int>(m_headerButtons.size());
    if (n > 0) {
        const int pages = n >= 5 ? ceilDiv(n, 3) : 1;
        std::size_t next = 0;
        for (int p = 1; p <= pages; ++p) {
            AmuletHeaderPage page;
            for (int slot = 0; slot < 3 && next < m_headerButtons.size(); ++slot)
                page[slot] = *m_headerButtons[next++];
            if (pages > 1)
                page[3] = flipButton(L"headerpage", kPageFlipHeader, p, pages);
            else if (next < m_headerButtons.size())
                page[3] = *m_headerButtons[next++];
            m_headerPages.push_back(page);
        }
    }
    RemoveHeaderButtons();
    return static_cast<int>(m_headerPages.size());
}

int CAmulet::GenerateBodyPages()
{
    m_bodyPages.clear();
    m_bodyPage = 1;
    const int b = static_cast<int>(m_bodyButtons.size());
    const int f = static_cast<int>(m_fixedButtons.size());
    const bool several = b > 16 - f;
    const int used = several ? 15 : 16;
    const int perPage = used - f;
    const int pages = several ? ceilDiv(b, perPage) : 1;
    std::size_t next = 0;
    for (int p = 1; p <= pages; ++p) {
        AmuletBodyPage page;
        for (int slot = 0; slot < perPage && next < m_bodyButtons.size(); ++slot)
            page[slot] = *m_bodyButtons[next++];
        for (int i = 0; i < f; ++i)
            page[perPage + i] = *m_fixedButtons[i];
        if (several)
            page[15] = flipButton(L"bodypage", kPageFlipBody, p, pages);
        m_bodyPages.push_back(page);
    }
    RemoveBodyButtons();
    return static_cast<int>(m_bodyPages.size());
}

void CAmulet::ShowHeaderPageWith(const std::wstring& label)
{
    for (std::size_t p = 0; p < m_headerPages.size(); ++p)
        for (const AmuletButton& button : m_headerPages[p])
            if (button.label == label)
                m_headerPage = static_cast<int>(p) + 1;
}

void CAmulet::RemoveHeaderButtons() { m_headerButtons.clear(); }

void CAmulet::RemoveBodyButtons()
{
    m_bodyButtons.clear();
    m_fixedButtons.clear();
}

void CAmulet::WriteSlot(const AmuletButton& button, int variable, const wchar_t* flipKey, bool header)
{
    const auto index = static_cast<unsigned char>(variable);
    if (button.IsBlank()) {
        SetByteVariable(index, 0, 1);
        return;
    }
    if (button.key.find(flipKey) != std::wstring::npos && !button.label.empty()) {
        SetStringVariable(static_cast<unsigned char>(button.id), std::wstring(1, button.label.back()), 128);
        SetStringVariable(index, std::wstring(1, button.label.front()), 128);
    } else if (header && button.noLimit) {
        SetStringVariableNoLimit(index, button.label, button.attribute);
    } else {
        SetStringVariable(index, button.label, button.attribute);
    }
    SetByteVariable(index, button.selected ? 3 : 1, 1);
}

void CAmulet::DisplayButtons(bool header, bool body)
{
    if (!IsOpen())
        return;
    if (header) {
        if (m_headerPages.empty()) {
            for (int i = 0; i < 4; ++i)
                SetByteVariable(static_cast<unsigned char>(i), 0, 1);
        } else {
            const AmuletHeaderPage& page = m_headerPages[m_headerPage - 1];
            for (int i = 0; i < 4; ++i)
                WriteSlot(page[i], i, L"headerpage", true);
        }
    }
    if (body) {
        if (m_bodyPages.empty()) {
            for (int k = 0; k < 16; ++k)
                SetByteVariable(static_cast<unsigned char>(4 + k), 0, 1);
        } else {
            const AmuletBodyPage& page = m_bodyPages[m_bodyPage - 1];
            for (int k = 0; k < 16; ++k)
                WriteSlot(page[k], 4 + k, L"bodypage", false);
        }
    }
    if (header) {
        const int page = ChooseModulePage();
        if (page >= 0) {
            JumpToPage(page, 1);
            m_currentPage = page;
        }
    } else {
        JumpToPage(m_currentPage, 0);
    }
    FlushBuffer(1, 1);
}

int CAmulet::ChooseModulePage() const
{
    const bool severalHeaders = m_headerPages.size() > 1;
    const bool severalBodies = m_bodyPages.size() > 1;
    switch (m_config) {
    case ConfigParams:
        switch (m_tab) {
        case Tab3D1:
            return 57;
        case Tab3D2:
        case Tab3DAdvanced:
        case TabCine:
            return 46;
        case Tab3DSculpt:
        case TabRVReport:
        case TabPatientReview:
            return 55;
        case Tab3DPresets:
            return 54;
        case TabPresets:
            return 50;
        default:
            return 40;
        }
    case ConfigAnnotations:
        return severalBodies ? 56 : 54;
    case ConfigMeasurements:
        if (m_subState == 4)
            return 54;
        if (severalBodies)
            return severalHeaders ? 44 : 45;
        return severalHeaders ? 42 : 41;
    case ConfigProbes:
        return 53;
    case ConfigPatient:
    case ConfigPictograms:
        return 54;
    default:
        return -1;
    }
}
