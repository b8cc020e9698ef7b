#include "platform/disc/IsoTreeKit.h"

#include <string>

namespace platform {

std::unique_ptr<IsoTree> IsoTreeKit::newTree(DiscKitCallback callback)
{
    return std::make_unique<IsoTree>(std::move(callback));
}

int IsoTreeKit::treeCallFailure(const char*, DiscKitError&)
{
    return 0;
}

int IsoTreeKit::createTree(std::unique_ptr<DiscTree>& tree, DiscKitError& error, DiscKitCallback callback)
{
    if (const int failure = treeCallFailure("CreateTree", error))
        return failure;
    std::unique_ptr<IsoTree> made = newTree(std::move(callback));
    if (!made->valid()) {
        error.text = "no memory for the tree";
        return kTreeFailure;
    }
    tree = std::move(made);
    return 0;
}

DiscNode* IsoTreeKit::root(DiscTree& tree)
{
    DiscKitError error;
    return treeCallFailure("GetRoot", error) ? nullptr : isoTree(tree).root();
}

int IsoTreeKit::add(DiscTree& tree, DiscKitError& error, const char* absolutePath, const char* folderName,
                    DiscNode* parent, DiscNode*& node)
{
    node = nullptr;
    if (const int failure = treeCallFailure("Add", error))
        return failure;
    const int result = isoTree(tree).add(absolutePath, folderName, parent, node);
    if (result < 0) {
        error.text = std::string("the name cannot be added: ") + (absolutePath ? absolutePath : folderName ? folderName : "");
        error.status = result;
        return kTreeFailure;
    }
    return 0;
}

int IsoTreeKit::depth(DiscTree& tree)
{
    return isoTree(tree).depth();
}

int IsoTreeKit::buildImage(DiscTree& tree, DiscKitError& error, uint32_t startBlock, const char* volumeLabel)
{
    if (const int failure = treeCallFailure("BuildImage", error))
        return failure;
    const int result = isoTree(tree).build(startBlock, volumeLabel ? volumeLabel : "");
    if (result < 0) {
        error.text = "the image cannot be laid out";
        error.status = result;
        return kTreeFailure;
    }
    return 0;
}

uint64_t IsoTreeKit::imageSize(DiscTree& tree)
{
    return isoTree(tree).size();
}

} // namespace platform
