#pragma once

#include "platform/DiscKit.h"
#include "platform/disc/IsoTree.h"

#include <memory>

namespace platform {

// The tree half of a disc kit, shared by the kits whose trees are
// libisofs's (IsoTree): making trees, adding names, depth, building the
// image. A kit may let any of these calls fail first (treeCallFailure).
class IsoTreeKit : public DiscKit {
public:
    int createTree(std::unique_ptr<DiscTree>& tree, DiscKitError& error, DiscKitCallback callback) override;
    DiscNode* root(DiscTree& tree) override;
    int add(DiscTree& tree, DiscKitError& error, const char* absolutePath, const char* folderName, DiscNode* parent,
            DiscNode*& node) override;
    int depth(DiscTree& tree) override;
    int buildImage(DiscTree& tree, DiscKitError& error, uint32_t startBlock, const char* volumeLabel) override;
    uint64_t imageSize(DiscTree& tree) override;

    // The answer of a tree call that could not be done.
    static constexpr int kTreeFailure = 1000;

protected:
    static IsoTree& isoTree(DiscTree& tree) { return static_cast<IsoTree&>(tree); }
    virtual std::unique_ptr<IsoTree> newTree(DiscKitCallback callback);
    // Nonzero (the exception to answer, with error filled) stops the named
    // call ("CreateTree", "GetRoot", "Add", "BuildImage") before it runs.
    virtual int treeCallFailure(const char* operation, DiscKitError& error);
};

} // namespace platform
