/*
 * Builds, compares and loads the keys that identify feedback channels. The constructors bring
 * wide, narrow and std::wstring arguments to the same stored form, so a key compares equal however
 * its texts were passed.
 */
#include "actions/ActionStateInfo.h"

#include "actions/CProActionCollection.h"
#include "foundation/kvzString.h"
#include "foundation/kvzXMLNode.h"

#include <tuple>

namespace {

// A null text becomes an empty one, since constructing std::wstring from a null pointer is
// undefined.
std::wstring InfoFromWide(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

std::wstring FromAnsi(const char* text)
{
    // The temporary kvzString lives until the returned wstring has been built from its pointer.
    return static_cast<const wchar_t*>(kvzString(text));
}

} // namespace

ActionStateInfo::ActionStateInfo(const std::wstring& sender, ActionStateType type)
    : sender(sender), type(type)
{
}

ActionStateInfo::ActionStateInfo(const std::wstring& sender, ActionStateType type, const std::wstring& method)
    : sender(sender), type(type), method(method)
{
}

ActionStateInfo::ActionStateInfo(const std::wstring& sender, ActionStateType type, const wchar_t* method)
    : sender(sender), type(type), method(InfoFromWide(method))
{
}

ActionStateInfo::ActionStateInfo(const std::wstring& sender, ActionStateType type, const char* method)
    : sender(sender), type(type), method(FromAnsi(method))
{
}

ActionStateInfo::ActionStateInfo(const wchar_t* sender, ActionStateType type)
    : sender(InfoFromWide(sender)), type(type)
{
}

ActionStateInfo::ActionStateInfo(const wchar_t* sender, ActionStateType type, const std::wstring& method)
    : sender(InfoFromWide(sender)), type(type), method(method)
{
}

ActionStateInfo::ActionStateInfo(const wchar_t* sender, ActionStateType type, const wchar_t* method)
    : sender(InfoFromWide(sender)), type(type), method(InfoFromWide(method))
{
}

ActionStateInfo::ActionStateInfo(const wchar_t* sender, ActionStateType type, const char* method)
    : sender(InfoFromWide(sender)), type(type), method(FromAnsi(method))
{
}

bool ActionStateInfo::operator<(const ActionStateInfo& other) const
{
    // Compares the same three fields as the defaulted equality, so the two agree and keys can
    // order a map. For one sender, type 0 sorts before type 1 whatever the methods are.
    return std::tie(sender, type, method) < std::tie(other.sender, other.type, other.method);
}

bool ActionStateInfo::Load(const kvzXMLNode& node)
{
    // A missing "feedback" attribute reads as 1, so feedback is on unless it is switched off.
    if (!node.isValid() || node.getAttributeInt(L"feedback", 1) == 0)
        return false;
    sender = node.getAttribute(L"sender", L"");
    type = CProActionCollection::GetActionStateType(node.getAttribute(L"type", L"").c_str());
    method = node.getAttribute(L"method", L"");
    return true;
}

void ActionStateInfo::Reset()
{
    sender.clear();
    // Leaves the key equal to a default-constructed one.
    type = ActionStateNone;
    method.clear();
}
