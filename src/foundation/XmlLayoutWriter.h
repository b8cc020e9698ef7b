#pragma once

#include <string>

class kvz_xml_impl;

// Writes a document in the system's file layout. The pretty printer indents
// each level two spaces further than its parent, so a document nested
// thousands of levels deep would come out quadratically large: elements
// deeper than kMaxIndentDepth are written without layout, each in one piece
// where the pretty printer puts it. Documents of ordinary depth come out as
// the pretty printer writes them.
class XmlLayoutWriter {
public:
    static constexpr int kMaxIndentDepth = 64;

    // The document's bytes; false when the writer fails.
    static bool write(const kvz_xml_impl& impl, std::string& bytes);
};
