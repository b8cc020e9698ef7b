#pragma once

#include "TestData.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The small layout files under tests/data/console/layouts.
inline std::filesystem::path layoutFixture(const std::string& name)
{
    return kvztest::dataFolder() / "console" / "layouts" / name;
}

// One fixture opened, with look-ups of its elements by name.
class OpenLayoutFile {
public:
    explicit OpenLayoutFile(const std::string& name)
    {
        EXPECT_TRUE(m_file.open(layoutFixture(name).wstring(), false)) << name;
    }
    kvzXMLNode root() const { return m_file.getRootElement(); }
    // The first element of the tag whose name attribute is name.
    kvzXMLNode named(const wchar_t* tag, const std::wstring& name)
    {
        return m_file.findElementByAttribute(tag, L"name", name.c_str());
    }

    // The index-th child element of parent.
    static kvzXMLNode nthElement(const kvzXMLNode& parent, int index)
    {
        kvzXMLNode child = parent.getFirstChild();
        for (int i = 0; i < index && child.isValid(); ++i)
            ++child;
        return child;
    }

private:
    kvzXMLFile m_file;
};
