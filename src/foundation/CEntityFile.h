#pragma once

#include <libxml/tree.h>

#include <string>

namespace xmlentity {

// Writes the bytes into a temporary file beside path and renames it over
// path, so a failed write leaves the old file whole. Throws XmlEntityError
// when the file cannot be written.
void writeFileWhole(const std::wstring& path, const xmlChar* bytes, size_t size);

// Writes the document indented, in UTF-8, as writeFileWhole does.
void writeDocument(xmlDocPtr doc, const std::wstring& path);

// The element with its attributes and whole subtree, as XML text.
std::wstring elementXml(xmlNodePtr node);

} // namespace xmlentity
