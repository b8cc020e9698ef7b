#include "platform/disc/IsoTree.h"

#include "platform/Utf8.h"

#include <libburn/libburn.h>
#include <libisofs/libisofs.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

constexpr int kIsoBlock = 2048;
// The descriptors that point readers at the newest session fill the first
// 32 blocks of an overwritable medium.
constexpr size_t kDescriptorBytes = 32 * kIsoBlock;
constexpr int kIsoCopyChunk = 32 * kIsoBlock;

void startLibisofs()
{
    static std::once_flag started;
    std::call_once(started, [] {
        iso_init();
        // Reports go through the kit's own errors, not to the console.
        iso_set_msgs_severities(const_cast<char*>("NEVER"), const_cast<char*>("NEVER"), const_cast<char*>(""));
    });
}

bool isFolderOnDisk(const char* path)
{
    struct stat info {};
    return path && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

const char* baseNameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash && slash[1] ? slash + 1 : path;
}

// libburn declares the stream inside its C++ namespace; libisofs hands it
// out under its plain C name. Both are the one C structure.
burn::burn_source* imageStream(burn_source* source)
{
    return reinterpret_cast<burn::burn_source*>(source);
}

bool writeAll(int fd, const uint8_t* data, size_t bytes, off_t offset)
{
    while (bytes > 0) {
        const ssize_t written = ::pwrite(fd, data, bytes, offset);
        if (written <= 0)
            return false;
        data += written;
        bytes -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

} // namespace

namespace platform {

class IsoTree::Node : public DiscNode {
public:
    explicit Node(IsoNode* node) : m_node(node) {}
    IsoNode* node() const { return m_node; }
    void moveTo(IsoNode* node) { m_node = node; }
    IsoDir* dir() const { return iso_node_get_type(m_node) == LIBISO_DIR ? reinterpret_cast<IsoDir*>(m_node) : nullptr; }

private:
    IsoNode* m_node;
};

IsoTree::IsoTree(DiscKitCallback callback) : m_callback(std::move(callback))
{
    startLibisofs();
    if (iso_image_new("TOVIX", &m_image) < 0)
        m_image = nullptr;
    else
        iso_tree_set_follow_symlinks(m_image, 1);
}

IsoTree::~IsoTree()
{
    releaseSource();
    if (m_image)
        iso_image_unref(m_image);
}

void IsoTree::releaseSource()
{
    if (!m_source)
        return;
    burn::burn_source* stream = imageStream(m_source);
    if (stream->cancel)
        stream->cancel(stream);
    // A writer may still hold its own reference; the last one frees it.
    burn::burn_source_free(stream);
    m_source = nullptr;
}

bool IsoTree::replaceable() const
{
    IsoNode* root = reinterpret_cast<IsoNode*>(iso_image_get_root(m_image));
    return std::all_of(m_nodes.begin(), m_nodes.end(),
                       [root](const std::unique_ptr<Node>& known) { return known->node() == root; });
}

void IsoTree::rootMoved()
{
    // The root node handed out before stays valid: it now names the new root.
    IsoNode* root = reinterpret_cast<IsoNode*>(iso_image_get_root(m_image));
    for (const auto& known : m_nodes)
        known->moveTo(root);
}

IsoTree::Node* IsoTree::nodeFor(IsoDir* dir)
{
    IsoNode* node = reinterpret_cast<IsoNode*>(dir);
    for (const auto& known : m_nodes)
        if (known->node() == node)
            return known.get();
    m_nodes.push_back(std::make_unique<Node>(node));
    return m_nodes.back().get();
}

void IsoTree::forgetNode(IsoNode* node)
{
    // Only the folder itself is known by this tree; its contents were
    // never handed out as nodes unless added one by one, and those stay
    // valid inside libisofs until the image is released.
    m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(),
                                 [node](const std::unique_ptr<Node>& known) { return known->node() == node; }),
                  m_nodes.end());
}

DiscNode* IsoTree::root()
{
    return m_image ? nodeFor(iso_image_get_root(m_image)) : nullptr;
}

void IsoTree::reportAdded(const std::string& name)
{
    if (!m_callback)
        return;
    DiscKitEvent event;
    event.code = kDiscEventNameAdded;
    event.name = name;
    m_callback(event);
}

void IsoTree::reportTree(IsoDir* dir)
{
    IsoDirIter* children = nullptr;
    if (iso_dir_get_children(dir, &children) < 0)
        return;
    IsoNode* child = nullptr;
    while (iso_dir_iter_next(children, &child) == 1) {
        reportAdded(iso_node_get_name(child));
        if (iso_node_get_type(child) == LIBISO_DIR)
            reportTree(reinterpret_cast<IsoDir*>(child));
    }
    iso_dir_iter_free(children);
}

int IsoTree::add(const char* absolutePath, const char* folderName, DiscNode* parent, DiscNode*& node)
{
    node = nullptr;
    if (!m_image || (!absolutePath && !folderName))
        return static_cast<int>(ISO_NULL_POINTER);
    auto* parentNode = static_cast<Node*>(parent ? parent : root());
    IsoDir* dir = parentNode->dir();
    if (!dir)
        return static_cast<int>(ISO_WRONG_ARG_VALUE);
    const bool folder = !absolutePath || isFolderOnDisk(absolutePath);
    std::string name = folderName ? folderName : baseNameOf(absolutePath);

    IsoNode* existing = nullptr;
    if (iso_dir_get_node(dir, name.c_str(), &existing) == 1) {
        DiscNameCollision collision;
        collision.jolietName = fromUtf8(name);
        collision.isoName = name;
        collision.path = absolutePath ? absolutePath : name;
        collision.folder = folder;
        DiscKitEvent event;
        event.code = kDiscEventNameCollision;
        event.name = name;
        event.collision = &collision;
        if (m_callback)
            m_callback(event);
        if (folder && iso_node_get_type(existing) == LIBISO_DIR) {
            if (collision.answer == 3) {
                // The new folder takes the place of the one there.
                forgetNode(existing);
                const int removed = iso_node_remove(existing);
                if (removed < 0)
                    return removed;
            } else {
                auto* merged = reinterpret_cast<IsoDir*>(existing);
                if (absolutePath) {
                    const int result = iso_tree_add_dir_rec(m_image, merged, absolutePath);
                    if (result < 0)
                        return result;
                    reportTree(merged);
                }
                node = nodeFor(merged);
                return 0;
            }
        } else {
            name = toUtf8(collision.jolietName);
        }
    }

    IsoNode* added = nullptr;
    if (folder) {
        IsoDir* newDir = nullptr;
        const int result = iso_tree_add_new_dir(dir, name.c_str(), &newDir);
        if (result < 0)
            return result;
        reportAdded(name);
        if (absolutePath) {
            const int contents = iso_tree_add_dir_rec(m_image, newDir, absolutePath);
            if (contents < 0)
                return contents;
            reportTree(newDir);
        }
        added = reinterpret_cast<IsoNode*>(newDir);
    } else {
        const int result = iso_tree_add_new_node(m_image, dir, name.c_str(), absolutePath, &added);
        if (result < 0)
            return result;
        reportAdded(name);
    }
    m_nodes.push_back(std::make_unique<Node>(added));
    node = m_nodes.back().get();
    return 0;
}

namespace {

int folderDepth(IsoDir* dir)
{
    int deepest = 0;
    IsoDirIter* children = nullptr;
    if (iso_dir_get_children(dir, &children) < 0)
        return 1;
    IsoNode* child = nullptr;
    while (iso_dir_iter_next(children, &child) == 1)
        if (iso_node_get_type(child) == LIBISO_DIR)
            deepest = std::max(deepest, folderDepth(reinterpret_cast<IsoDir*>(child)));
    iso_dir_iter_free(children);
    return deepest + 1;
}

} // namespace

int IsoTree::depth() const
{
    return m_image ? folderDepth(iso_image_get_root(m_image)) : 0;
}

int IsoTree::import(const std::string& imageFile)
{
    if (!m_image)
        return static_cast<int>(ISO_NULL_POINTER);
    if (!replaceable())
        return static_cast<int>(ISO_WRONG_ARG_VALUE);
    IsoDataSource* source = nullptr;
    int result = iso_data_source_new_from_file(imageFile.c_str(), &source);
    if (result < 0)
        return result;
    IsoReadOpts* options = nullptr;
    result = iso_read_opts_new(&options, 0);
    if (result >= 0) {
        iso_read_opts_set_start_block(options, 0);
        result = iso_image_import(m_image, source, options, nullptr);
        iso_read_opts_free(options);
    }
    iso_data_source_unref(source);
    if (result < 0)
        return result;
    rootMoved();
    m_imported = true;
    return 0;
}

int IsoTree::adopt(IsoImage* image)
{
    if (!image)
        return static_cast<int>(ISO_NULL_POINTER);
    if (!m_image || !replaceable()) {
        iso_image_unref(image);
        return static_cast<int>(ISO_WRONG_ARG_VALUE);
    }
    releaseSource();
    iso_image_unref(m_image);
    m_image = image;
    iso_tree_set_follow_symlinks(m_image, 1);
    rootMoved();
    m_imported = true;
    return 0;
}

int IsoTree::build(uint32_t startBlock, const std::string& volumeLabel)
{
    if (!m_image)
        return static_cast<int>(ISO_NULL_POINTER);
    releaseSource();
    iso_image_set_volume_id(m_image, volumeLabel.c_str());
    IsoWriteOpts* options = nullptr;
    int result = iso_write_opts_new(&options, 0);
    if (result < 0)
        return result;
    iso_write_opts_set_joliet(options, 1);
    // Joliet names as the files had them, without ";1".
    iso_write_opts_set_omit_version_numbers(options, 2);
    iso_write_opts_set_no_force_dots(options, 2);
    iso_write_opts_set_allow_deep_paths(options, 1);
    iso_write_opts_set_appendable(options, m_imported ? 1 : 0);
    iso_write_opts_set_ms_block(options, startBlock);
    m_descriptors.assign(kDescriptorBytes, 0);
    iso_write_opts_set_overwrite_buf(options, startBlock > 0 ? m_descriptors.data() : nullptr);
    result = iso_image_create_burn_source(m_image, options, &m_source);
    iso_write_opts_free(options);
    if (result < 0) {
        m_source = nullptr;
        return result;
    }
    m_startBlock = startBlock;
    m_size = static_cast<uint64_t>(imageStream(m_source)->get_size(imageStream(m_source)));
    return 0;
}

void IsoTree::reportProgress(int64_t done)
{
    if (!m_callback)
        return;
    DiscKitEvent event;
    event.code = kDiscEventWriteProgress;
    event.total = static_cast<int64_t>(m_size);
    event.done = done;
    m_callback(event);
}

int IsoTree::writeInto(const std::string& file)
{
    if (!m_source)
        return static_cast<int>(ISO_NULL_POINTER);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return static_cast<int>(ISO_FILE_ERROR);
    burn::burn_source* stream = imageStream(m_source);
    // The stream hands out whole blocks; a read beyond its end answers
    // nothing at all, so it is read block by block.
    std::vector<uint8_t> chunk(kIsoCopyChunk);
    off_t offset = static_cast<off_t>(m_startBlock) * kIsoBlock;
    int64_t written = 0;
    int result = 0;
    size_t filled = 0;
    while (result == 0 && written + static_cast<int64_t>(filled) < static_cast<int64_t>(m_size)) {
        const int got = stream->version >= 1 && stream->read_xt ? stream->read_xt(stream, chunk.data() + filled, kIsoBlock)
                                                                : stream->read(stream, chunk.data() + filled, kIsoBlock);
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
        const bool last = written + static_cast<int64_t>(filled) >= static_cast<int64_t>(m_size);
        if (filled < chunk.size() && !last)
            continue;
        if (!writeAll(fd, chunk.data(), filled, offset)) {
            result = static_cast<int>(ISO_WRITE_ERROR);
            break;
        }
        offset += static_cast<off_t>(filled);
        written += static_cast<int64_t>(filled);
        filled = 0;
        reportProgress(written);
    }
    if (result == 0 && written < static_cast<int64_t>(m_size))
        result = static_cast<int>(ISO_WRITE_ERROR);
    // The descriptors are complete only once the whole image went out.
    if (result == 0 && m_startBlock > 0 && !writeAll(fd, m_descriptors.data(), m_descriptors.size(), 0))
        result = static_cast<int>(ISO_WRITE_ERROR);
    if (::fsync(fd) != 0 && result == 0)
        result = static_cast<int>(ISO_WRITE_ERROR);
    ::close(fd);
    releaseSource();
    return result;
}

} // namespace platform
