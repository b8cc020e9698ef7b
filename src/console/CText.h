#pragma once

#include "console/CShadowedTextWnd.h"
#include "platform/CRect.h"
#include "platform/CString.h"

#include <map>
#include <memory>

class CWnd;
class kvzXMLNode;

// The named text items of one touch panel or layout, each shown by a
// shadowed-text window in the owner's window. Setting an id again moves
// and re-texts its window instead of making a second one. Items added
// before the owner's window exists wait and get their windows when it is
// set.
class CText {
public:
    // DrawText formats of the items.
    static constexpr UINT kFileItemFormat = 256;

    CText() = default;
    CText(const CText&) = delete;
    CText& operator=(const CText&) = delete;
    virtual ~CText();

    // The window the text windows are made in; it is not owned. Makes the
    // windows of the items that wait for one.
    void SetParent(CWnd* parent);

    // A new id gets a window with these values. For an existing id the
    // window moves to rect without a repaint and takes the text, which
    // repaints it; its font, size, colour and format stay.
    void AddText(const CString& id, const CString& text, const RECT& rect, const CString& fontName, int fontSize,
                 COLORREF colour, UINT format);
    // Nothing for an id that is not there.
    void SetText(const CString& id, const CString& text);
    void RemoveText(const CString& id);
    // Every child element of the Texts element is an item, in document
    // order, drawn from its x, y without clipping.
    void Load(const kvzXMLNode& texts);

    // The item's window; null for an id that is not there or waits for the
    // owner's window.
    const CShadowedTextWnd* GetTextWnd(const CString& id) const;

private:
    struct Item {
        CString text;
        CRect rect;
        CString fontName;
        int fontSize = 0;
        COLORREF colour = 0;
        UINT format = 0;
        std::unique_ptr<CShadowedTextWnd> window;
    };

    void createWindow(Item& item) const;

    std::map<CString, Item> m_items;
    CWnd* m_parent = nullptr;
};
