#include "sysutil/RangeInfo.h"

#include "foundation/kvzXMLNode.h"

namespace {

bool storeOptional(kvzXMLNode& node, const wchar_t* name, const std::wstring& text, bool ok)
{
    if (text.empty()) {
        node.removeAttribute(name);
        return ok;
    }
    return ok && node.setAttribute(name, text);
}

} // namespace

bool RangeInfo::Load(const kvzXMLNode& element)
{
    if (!element.isValid())
        return false;
    m_start = element.getAttribute(L"start", L"");
    m_step = element.getAttribute(L"step", L"");
    m_stop = element.getAttribute(L"stop", L"");
    return !m_start.empty();
}

bool RangeInfo::Store(const kvzXMLNode& element) const
{
    if (!element.isValid())
        return false;
    kvzXMLNode node(element);
    bool ok = node.setAttribute(L"start", m_start);
    ok = storeOptional(node, L"step", m_step, ok);
    return storeOptional(node, L"stop", m_stop, ok);
}

bool RangeInfo::operator==(const RangeInfo& other) const
{
    return m_start == other.m_start && m_stop == other.m_stop && m_step == other.m_step;
}
