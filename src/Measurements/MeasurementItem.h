#pragma once

#include <string>
#include <utility>

// A view of one line of a tool's on-screen result text. It owns nothing: it
// points into the line it was made from and is valid while that line lives.
class MeasurementItem {
public:
    using DisplayLine = std::pair<std::wstring, std::pair<std::wstring, bool>>;

    MeasurementItem(const wchar_t* id, const wchar_t* text, bool calculation)
        : m_id(id), m_text(text), m_calculation(calculation)
    {
    }
    explicit MeasurementItem(const DisplayLine& line)
        : m_id(line.first.c_str()), m_text(line.second.first.c_str()), m_calculation(line.second.second)
    {
    }
    MeasurementItem(const MeasurementItem&) = default;
    MeasurementItem& operator=(const MeasurementItem&) = default;

    const wchar_t* getId() const { return m_id; }
    const wchar_t* getText() const { return m_text; }
    bool isCalculation() const { return m_calculation; }

private:
    MeasurementItem() = default;

    const wchar_t* m_id = nullptr;
    const wchar_t* m_text = nullptr;
    bool m_calculation = false;
};
