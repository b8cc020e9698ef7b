/*
 * Each search walks the elements below a root through forEachElementBelow, whose callback returns
 * false to end the walk and true to go on. The single-result searches record a hit in a captured
 * variable and stop there, while the collecting one runs to the end. Values are compared whole,
 * with case counting.
 */
#include "foundation/kvzXMLSearch.h"

#include "foundation/kvzXMLImpl.h"

#include <string>

using namespace xercesc;

namespace kvzxml {

namespace {

// An element for which attributeOf answers false never matches, not even against an empty value.
bool attributeMatches(DOMNode* node, const wchar_t* attribute, const wchar_t* value)
{
    std::wstring text;
    return attributeOf(node, attribute, text) && text == value;
}

bool textMatches(DOMNode* node, const wchar_t* value)
{
    std::wstring text;
    return firstChildText(node, text) && text == value;
}

} // namespace

DOMNode* findByAttribute(DOMNode* root, const wchar_t* element, const wchar_t* attribute, const wchar_t* value)
{
    // Must come before the walk: comparing a wstring with a null pointer is undefined.
    if (!value)
        return nullptr;
    DOMNode* found = nullptr;
    forEachElementBelow(root, element, [&](DOMNode* node) {
        bool match = attribute ? attributeMatches(node, attribute, value) : textMatches(node, value);
        if (match)
            found = node;
        return !match;
    });
    return found;
}

DOMNode* findByAttributes(DOMNode* root, const wchar_t* element, const wchar_t* attribute, const wchar_t* value,
                          const wchar_t* attribute2, const wchar_t* value2)
{
    if (!attribute || !value || !attribute2 || !value2)
        return nullptr;
    DOMNode* found = nullptr;
    forEachElementBelow(root, element, [&](DOMNode* node) {
        // Both pairs must hold on the same element; two elements holding one each do not add up to
        // a match.
        bool match = attributeMatches(node, attribute, value) && attributeMatches(node, attribute2, value2);
        if (match)
            found = node;
        return !match;
    });
    return found;
}

std::vector<DOMNode*> findAllWithAttribute(DOMNode* root, const wchar_t* element, const wchar_t* attribute,
                                           const wchar_t* value)
{
    std::vector<DOMNode*> found;
    if (!attribute)
        return found;
    forEachElementBelow(root, element, [&](DOMNode* node) {
        std::wstring text;
        // Here a null value accepts whatever the attribute holds, and testing it first keeps the
        // null pointer out of the comparison.
        if (attributeOf(node, attribute, text) && (!value || text == value))
            found.push_back(node);
        return true;
    });
    return found;
}

} // namespace kvzxml
