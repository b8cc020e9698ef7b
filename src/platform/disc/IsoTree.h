#pragma once

#include "platform/DiscKit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Iso_Image;
struct Iso_Dir;
struct Iso_Node;
struct burn_source;

namespace platform {

// An ISO9660 tree with Joliet names over libisofs: nodes added from disk or
// as empty folders, an earlier session imported from an image file, and the
// image laid out for a start block and streamed into a file. Deep folder
// chains are allowed. Not shared between threads.
class IsoTree : public DiscTree {
public:
    explicit IsoTree(DiscKitCallback callback);
    ~IsoTree() override;
    IsoTree(const IsoTree&) = delete;
    IsoTree& operator=(const IsoTree&) = delete;

    bool valid() const { return m_image != nullptr; }
    DiscNode* root();
    // Answers 0 or a libisofs error (negative); a name already in the
    // folder goes to the callback as a collision first.
    int add(const char* absolutePath, const char* folderName, DiscNode* parent, DiscNode*& node);
    // Folder levels, the root counting as one.
    int depth() const;
    // The last session of the image file, read through its first volume
    // descriptors; later images are laid out to grow it.
    int import(const std::string& imageFile);
    // Takes over a tree read elsewhere (one reference of image) in place of
    // this one's, as import does. Refused once names were added.
    int adopt(Iso_Image* image);
    bool canAdopt() const { return m_image && replaceable(); }
    bool imported() const { return m_imported; }
    int build(uint32_t startBlock, const std::string& volumeLabel);
    uint64_t size() const { return m_size; }
    // Writes the built image at its start block of file, and, when the
    // image does not start at 0, the descriptors that lead readers to it
    // at the file's start. Progress goes to the callback.
    int writeInto(const std::string& file);

    // The built image as a stream for a writer that takes its own
    // reference; null before build. The descriptors are what belongs at
    // block 0 of an overwritable medium once the image starting at
    // startBlock() is written (meaningful when startBlock() is not 0).
    burn_source* stream() const { return m_source; }
    uint32_t startBlock() const { return m_startBlock; }
    const std::vector<uint8_t>& descriptors() const { return m_descriptors; }
    void reportProgress(int64_t done);

private:
    class Node;
    Node* nodeFor(Iso_Dir* dir);
    void forgetNode(Iso_Node* node);
    void reportAdded(const std::string& name);
    void reportTree(Iso_Dir* dir);
    void releaseSource();
    // Before an import replaces the image: false when nodes other than
    // the root were handed out (they would dangle).
    bool replaceable() const;
    void rootMoved();

    DiscKitCallback m_callback;
    Iso_Image* m_image = nullptr;
    std::vector<std::unique_ptr<Node>> m_nodes;
    burn_source* m_source = nullptr;
    std::vector<uint8_t> m_descriptors;
    uint32_t m_startBlock = 0;
    uint64_t m_size = 0;
    bool m_imported = false;
};

} // namespace platform
