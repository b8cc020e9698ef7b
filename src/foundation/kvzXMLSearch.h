#pragma once

#include <xercesc/dom/DOMNode.hpp>

#include <vector>

// Element searches shared by the file's document-wide searches and the
// cursor's searches below a node. Elements are taken by tag name in document
// order below root (an element or a document); a null element name stands
// for every element.
namespace kvzxml {

// The first element whose attribute (or, when attribute is null, whose text)
// equals value, whatever its length.
xercesc::DOMNode* findByAttribute(xercesc::DOMNode* root, const wchar_t* element, const wchar_t* attribute,
                                  const wchar_t* value);

// The first element whose two attributes equal the two values.
xercesc::DOMNode* findByAttributes(xercesc::DOMNode* root, const wchar_t* element, const wchar_t* attribute,
                                   const wchar_t* value, const wchar_t* attribute2, const wchar_t* value2);

// The elements that have attribute and, when value is not null, whose
// attribute equals value.
std::vector<xercesc::DOMNode*> findAllWithAttribute(xercesc::DOMNode* root, const wchar_t* element,
                                                    const wchar_t* attribute, const wchar_t* value);

} // namespace kvzxml
