/*
 * Turns documents and elements into XML and replaces files in one step. writeDocument dumps the
 * tree to memory and hands the bytes to writeFileWhole, which writes a temporary file, syncs it
 * and renames it over the target. Failures leave as exceptions, with the temporary file unlinked
 * first.
 */
#include "foundation/CEntityFile.h"

#include "foundation/XmlEntityDoc.h"

#include <libxml/xmlsave.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xmlentity {

namespace {

struct XmlBuffer {
    xmlBufferPtr buffer = xmlBufferCreate();
    ~XmlBuffer() { xmlBufferFree(buffer); }
};

[[noreturn]] void failWrite(const std::string& what)
{
    const std::string text = what + ": " + std::strerror(errno);
    fail(0x80070005, wide(reinterpret_cast<const xmlChar*>(text.c_str())));
}

bool writeAll(int fd, const xmlChar* data, size_t size)
{
    // write may take fewer bytes than asked: if 4 of 10 are taken, the loop goes on with the 6
    // behind them. A result of 0 counts as failure, so the loop cannot spin.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void writeFileWhole(const std::wstring& path, const xmlChar* bytes, size_t size)
{
    const std::string target = utf8(path);
    std::string temp = target + ".tmpXXXXXX";
    // mkstemp makes a file only its owner can read, hence the chmod before the rename.
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        failWrite(target);
    // The sync comes before the rename, so the target's name does not pass to contents that are
    // not yet on disk.
    const bool written = writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        failWrite(target);
    }
    ::chmod(temp.c_str(), 0644);
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        failWrite(target);
    }
}

void writeDocument(xmlDocPtr doc, const std::wstring& path)
{
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &bytes, &size, "UTF-8", 1);
    if (!bytes)
        fail(kFail, L"The document cannot be written.");
    // Frees the dump even when writeFileWhole throws.
    const std::unique_ptr<xmlChar, void (*)(void*)> owned(bytes, xmlFree);
    writeFileWhole(path, bytes, static_cast<size_t>(size));
}

std::wstring elementXml(xmlNodePtr node)
{
    XmlBuffer out;
    if (!out.buffer || xmlNodeDump(out.buffer, node->doc, node, 0, 0) < 0)
        fail(kFail, L"The element cannot be written as text.");
    return wide(xmlBufferContent(out.buffer));
}

} // namespace xmlentity
