#pragma once

#include "foundation/kvzXMLFile.h"
#include "platform/ScratchFolder.h"

#include <string>
#include <vector>

// A document written from text to a scratch file and opened again.
class XmlFixture {
public:
    explicit XmlFixture(const std::string& xml)
    {
        const std::wstring path = m_folder.write("doc.xml", "<?xml version=\"1.0\"?>\n" + xml);
        m_ok = m_file.open(path, false);
    }
    kvzXMLNode root() const { return m_file.getRootElement(); }
    bool ok() const { return m_ok; }

private:
    ScratchFolder m_folder;
    kvzXMLFile m_file;
    bool m_ok = false;
};

// An element whose children "value0", "value1", ... hold the texts.
inline std::string valuesElement(const std::string& name, const std::vector<std::string>& texts)
{
    std::string xml = "<" + name + ">";
    for (size_t i = 0; i < texts.size(); ++i)
        xml += "<value" + std::to_string(i) + ">" + texts[i] + "</value" + std::to_string(i) + ">";
    return xml + "</" + name + ">";
}
