#pragma once

#include "foundation/CValue.h"

#include <map>
#include <string>

class kvzXMLNode;

// The named values of a study that formulas refer to, read from the "input"
// element of its study file. Names are kept upper-cased, so look-ups ignore
// case. A copy takes the values only: it starts without a path, and an
// assigned object keeps its own.
class StudyInput {
public:
    StudyInput() = default;
    StudyInput(const StudyInput& other) : m_values(other.m_values) {}
    StudyInput& operator=(const StudyInput& other)
    {
        m_values = other.m_values;
        return *this;
    }
    virtual ~StudyInput() = default;

    void Clear() { m_values.clear(); }
    void Set(const std::wstring& name, const CValue& value);
    bool Get(const std::wstring& name, CValue& out) const;
    void SetPath(const std::wstring& path) { m_path = path; }
    const std::wstring& GetPath() const { return m_path; }
    std::size_t size() const { return m_values.size(); }
    const std::map<std::wstring, CValue>& values() const { return m_values; }
    void Load(const kvzXMLNode& input);

private:
    std::map<std::wstring, CValue> m_values;
    std::wstring m_path;
};
