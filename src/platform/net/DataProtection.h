#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Secrets kept at rest for the current user: AES-256-GCM under a key file
// that only its owner may read, beside the profile. A protected value is a
// text "kvzdp1:" followed by the hex of nonce, cipher text and tag. A value
// without that prefix is a legacy one stored in the clear and reads as it is.
class DataProtection {
public:
    DataProtection() = delete;

    static constexpr const wchar_t* kPrefix = L"kvzdp1:";

    // Empty when the key file cannot be made or read.
    static std::optional<std::wstring> protect(const std::wstring& secret);
    // The secret; none when a protected value does not decrypt (another
    // user's key, a changed value).
    static std::optional<std::wstring> unprotect(const std::wstring& stored);
    static bool isProtected(const std::wstring& stored);
    // The key file: "secret.key" in the profile's folder.
    static std::filesystem::path keyFile();
};

} // namespace platform
