#pragma once

#include <string>

#include "app/node_readers.h"
#include "engine/layout/layout_loader.h"

// The root of a freshly loaded layout file as a `T`, its `initCsbNode()`
// done; autoreleased, so whoever keeps it retains it. Null when the file is
// missing or its root is not a `T`.
template <class T>
T* loadLayoutRoot(const std::string& layoutFile) {
    registerAppNodeReaders();
    auto* root = dynamic_cast<T*>(engine::LayoutLoader::getInstance()->createNode(layoutFile));
    if (root != nullptr) {
        root->initCsbNode();
    }
    return root;
}

// The one instance kept in `slot`: made on the first call from its layout
// file and held for the life of the process. The slot is filled before
// `initCsbNode()` runs, so a set-up that asks for its own page again gets it
// instead of a second copy.
template <class T>
T* loadSingletonPage(T*& slot, const std::string& layoutFile) {
    if (slot != nullptr) {
        return slot;
    }
    registerAppNodeReaders();
    auto* root = dynamic_cast<T*>(engine::LayoutLoader::getInstance()->createNode(layoutFile));
    if (root == nullptr) {
        return nullptr;
    }
    root->retain();
    slot = root;
    root->initCsbNode();
    return slot;
}
