#pragma once

#include "commonui/utilsOrvena.h"
#include "platform/CString.h"

#include <set>
#include <string>

class CEntity;

namespace PresetUtility {

// The description of one protocol suite, from the first child of the root of
// protocols.xml in the suite's folder. Ordered by name.
class CProtocol {
public:
    CProtocol() = default;
    explicit CProtocol(const CEntity& description);
    // The suite of that folder below the Protocols folder.
    explicit CProtocol(const std::wstring& folderName);
    CProtocol(const CProtocol& other) = default;
    CProtocol& operator=(const CProtocol& other) = default;

    const CString& getName() const { return m_name; }
    const CString& getFolderName() const { return m_folderName; }
    const CString& getIconPath() const { return m_iconPath; }
    // The console type's name occurs in the suite's console version.
    bool supportsConsoleVersion(EConsoleType type) const;

    bool operator<(const CProtocol& other) const { return m_name.Compare(other.m_name) < 0; }
    bool operator<=(const CProtocol& other) const { return m_name.Compare(other.m_name) <= 0; }
    bool operator>(const CProtocol& other) const { return m_name.Compare(other.m_name) > 0; }
    bool operator>=(const CProtocol& other) const { return m_name.Compare(other.m_name) >= 0; }
    bool operator==(const CProtocol& other) const;
    bool operator!=(const CProtocol& other) const { return !(*this == other); }

private:
    void load(const CEntity& description);

    CString m_name;
    CString m_folderName;
    CString m_iconPath;
    std::wstring m_consoleVersion = L"Unknown";
};

struct CStringLess {
    bool operator()(const CString& a, const CString& b) const { return a.Compare(b) < 0; }
};

// One description per suite folder that has one: the user suites when user
// is set, else the factory suites. Equal names keep the listing order.
void GetProtocols(std::multiset<CProtocol>& protocols, bool unused, bool user);
// The full path of every factory suite's layouts.xml.
void GetLayouts(std::multiset<CString, CStringLess>& layouts, bool unused);

} // namespace PresetUtility
