#pragma once

#include "engine/layout/node_reader.h"
#include "engine/ref.h"

// The layout loader's reader for one custom node class `T`: a class names it
// `using CsbReader = CsbReaderFor<T>;` and registers
// `T::CsbReader::getInstance()` under its layout name followed by "Reader".
// The reader only constructs and initialises; the owner of the loaded tree
// calls `initCsbNode()`.
template <class T>
class CsbReaderFor : public engine::NodeReader {
  public:
    static CsbReaderFor* getInstance() {
        static CsbReaderFor instance;
        return &instance;
    }
    engine::Node* createNode() override { return engine::createAutoreleased<T>(); }
};
