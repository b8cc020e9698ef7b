#include "console/CText.h"

#include "foundation/kvzXMLNode.h"

CText::~CText()
{
    m_items.clear();
}

void CText::createWindow(Item& item) const
{
    item.window = std::make_unique<CShadowedTextWnd>(item.text, item.rect, m_parent, item.fontName, item.fontSize,
                                                     item.colour, item.format);
}

void CText::SetParent(CWnd* parent)
{
    m_parent = parent;
    if (!m_parent)
        return;
    for (auto& entry : m_items) {
        if (!entry.second.window)
            createWindow(entry.second);
    }
}

void CText::AddText(const CString& id, const CString& text, const RECT& rect, const CString& fontName, int fontSize,
                    COLORREF colour, UINT format)
{
    const auto found = m_items.find(id);
    if (found == m_items.end()) {
        Item& item = m_items[id];
        item.text = text;
        item.rect = rect;
        item.fontName = fontName;
        item.fontSize = fontSize;
        item.colour = colour;
        item.format = format;
        if (m_parent)
            createWindow(item);
        return;
    }
    Item& item = found->second;
    item.rect = rect;
    item.text = text;
    if (item.window) {
        item.window->MoveWindow(item.rect.left, item.rect.top, item.rect.Width(), item.rect.Height(), false);
        item.window->SetText(text);
    }
}

void CText::SetText(const CString& id, const CString& text)
{
    const auto found = m_items.find(id);
    if (found == m_items.end())
        return;
    found->second.text = text;
    if (found->second.window)
        found->second.window->SetText(text);
}

void CText::RemoveText(const CString& id)
{
    m_items.erase(id);
}

void CText::Load(const kvzXMLNode& texts)
{
    for (kvzXMLNode child = texts.getFirstChild(); child.isValid(); ++child) {
        const int x = child.getAttributeInt(L"x", 0);
        const int y = child.getAttributeInt(L"y", 0);
        AddText(CString(child.getAttribute(L"id", L"")), CString(child.getAttribute(L"text", L"")),
                CRect(x, y, x + 1, y + 1), CString(child.getAttribute(L"fontname", L"Arial Bold")),
                child.getAttributeInt(L"fontsize", 20),
                static_cast<COLORREF>(child.getAttributeInt(L"color", 15658734)), kFileItemFormat);
    }
}

const CShadowedTextWnd* CText::GetTextWnd(const CString& id) const
{
    const auto found = m_items.find(id);
    return found == m_items.end() ? nullptr : found->second.window.get();
}
