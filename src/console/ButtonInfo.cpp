/*
 * Carries one button between its layout element and memory. Load fills the fields and hands the
 * Grid child to the cell; Save writes back a smaller set, leaving type, style, check, group and
 * enabled out.
 */
#include "console/ButtonInfo.h"

#include "console/LayoutFileValues.h"
#include "foundation/kvzXMLNode.h"

void ButtonInfo::Reset()
{
    // The whole-object assignment below would also put the type back to Radio, so it is held aside
    // and restored.
    const CRoundButton2::ButtonType keptType = type;
    *this = ButtonInfo();
    type = keptType;
}

void ButtonInfo::Load(const kvzXMLNode& element, CRoundButton2::ButtonType defaultType, int defaultStyle)
{
    if (!element.isValid())
        return;
    layoutfile::ReadTextField(element, L"name", name);
    layoutfile::ReadTextField(element, L"caption", caption);
    // Unlike the fields below, visibility keeps its present value when the attribute cannot be
    // read; any nonzero number becomes 1.
    int shown = 0;
    if (element.getAttributeInt(shown, L"visible"))
        visible = shown != 0 ? 1 : 0;
    check = element.getAttributeInt(L"check", 0);
    radioGroup = element.getAttributeInt(L"radioGroup", -1);
    type = static_cast<CRoundButton2::ButtonType>(element.getAttributeInt(L"type", defaultType));
    style = element.getAttributeInt(L"style", defaultStyle);
    layoutfile::ReadTextField(element, L"bitmap", bitmap);
    layoutfile::ReadTextField(element, L"bitmapCheck", bitmapCheck);
    enabled = element.getAttributeInt(L"enabled", 1) != 0 ? 1 : 0;
    cell.Load(element.getChildByName(L"Grid", false));
}

void ButtonInfo::Save(kvzXMLNode element) const
{
    if (!element.isValid())
        return;
    element.setAttribute(L"caption", static_cast<const wchar_t*>(caption));
    element.setAttribute(L"name", static_cast<const wchar_t*>(name));
    element.setAttributeInt(L"visible", visible);
    element.setAttribute(L"bitmap", static_cast<const wchar_t*>(bitmap));
    element.setAttribute(L"bitmapcheck", static_cast<const wchar_t*>(bitmapCheck));
    cell.Save(element.createElement(L"Grid", L""));
}
