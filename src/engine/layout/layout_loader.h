#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/layout/node_reader.h"

namespace engine {

class Node;

// Builds node trees from layout files (our JSON format, see
// resources/README.md). Files are found through the resource search paths.
// A node whose class is neither built in nor made by a registered reader,
// or whose reader gives nothing, is left out with its subtree; when that is
// the root, the load gives nothing. The loader never throws.
class LayoutLoader {
  public:
    // Nested files deeper than this are left out (a file that includes itself).
    static constexpr int kMaxFileDepth = 16;
    // Levels of children within one file.
    static constexpr int kMaxNodeDepth = 64;
    // Nodes made by one load, nested files included.
    static constexpr int kMaxNodes = 20000;

    static LayoutLoader* getInstance();

    // Registers (or with null, removes) the reader for a custom class; the
    // name is the class's layout name followed by "Reader". Readers are not
    // owned: they live for the process.
    void registerReader(const std::string& readerName, NodeReader* reader);
    NodeReader* findReader(const std::string& readerName) const;

    // The tree of a layout file, its root autoreleased; null when the file is
    // missing, is not a layout, or its root cannot be made.
    Node* createNode(const std::string& filename);
    // The same from layout text.
    Node* createNodeFromText(std::string_view text);
    // What is wrong with a layout file: "" when it and every file nested in
    // it are there and read as layouts, else a sentence naming the file at
    // fault. Builds no node.
    static std::string checkFile(const std::string& filename);
    // Parsed files are kept and used again while their time and size stay
    // the same; this forgets them all.
    static void clearCache();

    // Applies the layout rules of every node below `node`, parents first.
    static void doLayout(Node* node);
    // The director's layout pass after every tick: re-applies the rule of each node whose
    // parent has changed size since the rule was last applied. Nodes whose
    // rule was never applied (the root of a loaded file) are left alone.
    static void refreshLayout(Node* root);

  private:
    LayoutLoader();
    std::map<std::string, NodeReader*, std::less<>> readers_;
};

}  // namespace engine
