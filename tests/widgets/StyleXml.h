#pragma once

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/ScratchFolder.h"

#include <memory>
#include <string>

// An XML text opened as a document, for loaders that take an element.
struct StyleXml {
    ScratchFolder folder;
    kvzXMLFile file;

    explicit StyleXml(const std::string& text)
    {
        const std::wstring path = folder.write("style.xml", text);
        file.open(path, false);
    }
    kvzXMLNode root() const { return file.getRootElement(); }
};

// A new document whose root is one empty element, to store into.
struct EmptyElement {
    kvzXMLFile file;

    explicit EmptyElement(const wchar_t* name = L"style") { file.newDocument(name, false); }
    kvzXMLNode node() const { return file.getRootElement(); }
    std::wstring text() const { return file.getRootElement().toString(); }
};
