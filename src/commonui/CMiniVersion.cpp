#include "commonui/CMiniVersion.h"

#include "utility/VersionRecord.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

bool readAt(int fd, uint64_t offset, void* out, size_t size)
{
    return ::pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// Reads the named section of a 64-bit little-endian ELF file into out (cut
// to size); answers the bytes read, 0 when there is no such section.
size_t readSection(int fd, const char* name, void* out, size_t size)
{
    Elf64_Ehdr header{};
    if (!readAt(fd, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB
        || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return 0;
    Elf64_Shdr names{};
    if (!readAt(fd, header.e_shoff + uint64_t{header.e_shstrndx} * sizeof(Elf64_Shdr), &names, sizeof names))
        return 0;
    const size_t nameLength = std::strlen(name) + 1;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        char found[64] = {};
        if (!readAt(fd, header.e_shoff + uint64_t{i} * sizeof(Elf64_Shdr), &section, sizeof section)
            || section.sh_name >= names.sh_size || nameLength > sizeof found
            || !readAt(fd, names.sh_offset + section.sh_name, found, nameLength)
            || std::memcmp(found, name, nameLength) != 0)
            continue;
        const size_t count = section.sh_size < size ? static_cast<size_t>(section.sh_size) : size;
        return section.sh_type != SHT_NOBITS && readAt(fd, section.sh_offset, out, count) ? count : 0;
    }
    return 0;
}

uint16_t get16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Up to four dotted numbers of a version text.
void parseVersion(const char* text, size_t length, uint16_t parts[4])
{
    size_t part = 0;
    for (size_t i = 0; i < length && part < 4; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            parts[part] = static_cast<uint16_t>(parts[part] * 10 + (text[i] - '0'));
        else if (text[i] == '.')
            ++part;
        else
            break;
    }
}

void copyInto(char* out, size_t size, const char* text)
{
    const size_t length = std::strlen(text) < size - 1 ? std::strlen(text) : size - 1;
    std::memcpy(out, text, length);
    out[length] = '\0';
}

} // namespace

CMiniVersion::CMiniVersion(const char* path)
{
    if (path)
        copyInto(m_path, sizeof m_path, path);
    Init();
}

int CMiniVersion::Init()
{
    Release();
    const int fd = m_path[0] ? ::open(m_path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0)
        return 0;
    m_hasRecord = readSection(fd, kvz::version::recordSection, m_record, sizeof m_record) >= kvz::version::recordSize;
    // One byte is kept free so the last text is always terminated.
    m_stringsSize = readSection(fd, kvz::version::stringsSection, m_strings, sizeof m_strings - 1);
    ::close(fd);
    uint32_t signature = 0;
    std::memcpy(&signature, m_record, sizeof signature);
    m_hasRecord = m_hasRecord && signature == kvz::version::recordSignature;
    if (m_hasRecord) {
        for (int i = 0; i < 4; ++i)
            m_fileVersion[i] = get16(m_record + 4 + 2 * i);
        const size_t length = get16(m_record + 12);
        parseVersion(reinterpret_cast<const char*>(m_record + 14),
                     length < kvz::version::maxProductVersionBytes ? length : kvz::version::maxProductVersionBytes,
                     m_productVersion);
    }
    GetStringInfo("CompanyName", m_companyName, sizeof m_companyName);
    GetStringInfo("FileDescription", m_fileDescription, sizeof m_fileDescription);
    GetStringInfo("ProductName", m_productName, sizeof m_productName);
    return m_hasRecord || m_stringsSize > 0 ? 1 : 0;
}

void CMiniVersion::Release()
{
    m_hasRecord = false;
    m_stringsSize = 0;
    std::memset(m_fileVersion, 0, sizeof m_fileVersion);
    std::memset(m_productVersion, 0, sizeof m_productVersion);
    m_companyName[0] = m_productName[0] = m_fileDescription[0] = '\0';
}

int CMiniVersion::GetFixedInfo(FixedInfo& info) const
{
    if (!m_hasRecord)
        return 0;
    info.fileVersionMS = uint32_t{m_fileVersion[0]} << 16 | m_fileVersion[1];
    info.fileVersionLS = uint32_t{m_fileVersion[2]} << 16 | m_fileVersion[3];
    info.productVersionMS = uint32_t{m_productVersion[0]} << 16 | m_productVersion[1];
    info.productVersionLS = uint32_t{m_productVersion[2]} << 16 | m_productVersion[3];
    info.fileFlags = m_fileFlags;
    info.fileOS = m_fileOS;
    info.fileType = m_fileType;
    info.fileSubtype = m_fileSubtype;
    return 1;
}

// Names and values stand in turn, each terminated; stray terminators
// between pairs are passed over. The first of a repeated name counts.
int CMiniVersion::GetStringInfo(const char* name, char* out, size_t size) const
{
    size_t at = 0;
    while (at < m_stringsSize) {
        if (m_strings[at] == '\0') {
            ++at;
            continue;
        }
        const char* key = m_strings + at;
        at += std::strlen(key) + 1;
        if (at >= m_stringsSize)
            return 0;
        const char* value = m_strings + at;
        at += std::strlen(value) + 1;
        if (std::strcmp(key, name) == 0) {
            if (out && size > 0)
                copyInto(out, size, value);
            return 1;
        }
    }
    return 0;
}

int CMiniVersion::copyText(const char* text, char* buffer, int length)
{
    if (!buffer || length <= 0)
        return 0;
    copyInto(buffer, static_cast<size_t>(length), text);
    return 1;
}

int CMiniVersion::GetCompanyName(char* buffer, int length) const
{
    return copyText(m_companyName, buffer, length);
}

int CMiniVersion::GetProductName(char* buffer, int length) const
{
    return copyText(m_productName, buffer, length);
}

int CMiniVersion::GetFileDescription(char* buffer, int length) const
{
    return copyText(m_fileDescription, buffer, length);
}

int CMiniVersion::GetFileVersion(uint16_t& a, uint16_t& b, uint16_t& c, uint16_t& d) const
{
    a = m_fileVersion[0];
    b = m_fileVersion[1];
    c = m_fileVersion[2];
    d = m_fileVersion[3];
    return 1;
}

int CMiniVersion::GetProductVersion(uint16_t& a, uint16_t& b, uint16_t& c, uint16_t& d) const
{
    a = m_productVersion[0];
    b = m_productVersion[1];
    c = m_productVersion[2];
    d = m_productVersion[3];
    return 1;
}

int CMiniVersion::GetFileFlags(uint32_t& value) const
{
    value = m_fileFlags;
    return 1;
}

int CMiniVersion::GetFileOS(uint32_t& value) const
{
    value = m_fileOS;
    return 1;
}

int CMiniVersion::GetFileType(uint32_t& value) const
{
    value = m_fileType;
    return 1;
}

int CMiniVersion::GetFileSubtype(uint32_t& value) const
{
    value = m_fileSubtype;
    return 1;
}
