#pragma once

#include "actions/ActionEnums.h"

#include <string>

class kvzXMLNode;

// The key of one feedback channel: which publisher, which kind of feedback,
// which item of the publisher. Keys are equal only when all three are.
struct ActionStateInfo {
    ActionStateInfo() = default;
    ActionStateInfo(const std::wstring& sender, ActionStateType type);
    ActionStateInfo(const std::wstring& sender, ActionStateType type, const std::wstring& method);
    ActionStateInfo(const std::wstring& sender, ActionStateType type, const wchar_t* method);
    // A narrow method is read in the system's ANSI code page.
    ActionStateInfo(const std::wstring& sender, ActionStateType type, const char* method);
    ActionStateInfo(const wchar_t* sender, ActionStateType type);
    ActionStateInfo(const wchar_t* sender, ActionStateType type, const std::wstring& method);
    ActionStateInfo(const wchar_t* sender, ActionStateType type, const wchar_t* method);
    ActionStateInfo(const wchar_t* sender, ActionStateType type, const char* method);
    ActionStateInfo(const ActionStateInfo& other) = default;
    ActionStateInfo& operator=(const ActionStateInfo& other) = default;

    // By sender, then type, then method; texts code unit by code unit.
    bool operator<(const ActionStateInfo& other) const;
    bool operator==(const ActionStateInfo& other) const = default;

    // Reads the key from the attributes "sender", "type" and "method" of an
    // element. False, and the key unchanged, for an invalid node or when the
    // attribute "feedback" reads as 0 (a text without digits does).
    bool Load(const kvzXMLNode& node);
    void Reset();

    std::wstring sender;
    ActionStateType type = ActionStateNone;
    std::wstring method;
};
