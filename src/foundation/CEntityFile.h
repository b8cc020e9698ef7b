#pragma once

#include <libxml/tree.h>

#include <string>

namespace xmlentity {

// Writes the document indented, in UTF-8, into a temporary file beside path
// and renames it over path, so a failed write leaves the old file whole.
// Throws XmlEntityError when the file cannot be written.
void writeDocument(xmlDocPtr doc, const std::wstring& path);

// The element with its attributes and whole subtree, as XML text.
std::wstring elementXml(xmlNodePtr node);

} // namespace xmlentity
