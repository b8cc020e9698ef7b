#include "platform/net/DataProtection.h"

#include "platform/ProfileStore.h"
#include "platform/Utf8.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
using Key = std::array<unsigned char, kKeyBytes>;

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool readKey(const std::filesystem::path& file, Key& key)
{
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0)
        return false;
    struct stat facts {};
    if (::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_uid != ::geteuid())
        return false;
    if ((facts.st_mode & 077) != 0)
        ::fchmod(fd.get(), 0600);
    std::size_t got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd.get(), key.data() + got, key.size() - got);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// A new key goes to a private temporary file first and is linked into place,
// so that two first users never see a half-written key or two keys.
bool makeKey(const std::filesystem::path& file)
{
    Key key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return false;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::string pending = (file.parent_path() / ".secret.key.XXXXXX").string();
    Descriptor fd(::mkstemp(pending.data()));
    if (fd.get() < 0)
        return false;
    ::fchmod(fd.get(), 0600);
    const bool written = ::write(fd.get(), key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                         ::fsync(fd.get()) == 0;
    const bool linked = written && (::link(pending.c_str(), file.c_str()) == 0 || errno == EEXIST);
    ::unlink(pending.c_str());
    return linked;
}

bool loadKey(Key& key)
{
    const std::filesystem::path file = DataProtection::keyFile();
    if (readKey(file, key))
        return true;
    return makeKey(file) && readKey(file, key);
}

std::string hexOf(const std::vector<unsigned char>& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

int digitOf(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

std::optional<std::vector<unsigned char>> bytesOf(std::wstring_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digitOf(hex[i]);
        const int low = digitOf(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return bytes;
}

} // namespace

std::filesystem::path DataProtection::keyFile()
{
    return ProfileStore::folder() / "secret.key";
}

bool DataProtection::isProtected(const std::wstring& stored)
{
    return stored.rfind(kPrefix, 0) == 0;
}

std::optional<std::wstring> DataProtection::protect(const std::wstring& secret)
{
    Key key{};
    if (!loadKey(key))
        return std::nullopt;
    const std::string plain = toUtf8(secret);
    std::vector<unsigned char> sealed(kNonceBytes + plain.size() + kTagBytes);
    if (RAND_bytes(sealed.data(), static_cast<int>(kNonceBytes)) != 1)
        return std::nullopt;
    Cipher cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!cipher || EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1 ||
        EVP_EncryptUpdate(cipher.get(), sealed.data() + kNonceBytes, &length,
                          reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(cipher.get(), sealed.data() + kNonceBytes + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes),
                            sealed.data() + kNonceBytes + plain.size()) != 1)
        return std::nullopt;
    const std::string hex = hexOf(sealed);
    return std::wstring(kPrefix) + std::wstring(hex.begin(), hex.end());
}

std::optional<std::wstring> DataProtection::unprotect(const std::wstring& stored)
{
    if (!isProtected(stored))
        return stored;
    const auto sealed = bytesOf(std::wstring_view(stored).substr(std::wstring_view(kPrefix).size()));
    if (!sealed || sealed->size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    Key key{};
    if (!readKey(keyFile(), key))
        return std::nullopt;
    const std::size_t textBytes = sealed->size() - kNonceBytes - kTagBytes;
    std::vector<unsigned char> plain(textBytes + 1);
    std::vector<unsigned char> tag(sealed->end() - kTagBytes, sealed->end());
    Cipher cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!cipher || EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed->data()) != 1 ||
        EVP_DecryptUpdate(cipher.get(), plain.data(), &length, sealed->data() + kNonceBytes,
                          static_cast<int>(textBytes)) != 1 ||
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(cipher.get(), plain.data() + length, &length) != 1)
        return std::nullopt;
    return fromUtf8(std::string_view(reinterpret_cast<const char*>(plain.data()), textBytes));
}

} // namespace platform
