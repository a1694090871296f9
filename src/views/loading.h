#pragma once

#include "engine/node.h"
#include "views/csb_reader.h"

// The busy indicator ("Public/Loading.csb"): a looping animation that takes
// every touch while it is shown. It names itself "loading_action", so a page
// closes it by removing that child of the main scene.
class Loading : public engine::Node {
  public:
    using CsbReader = CsbReaderFor<Loading>;
    static constexpr const char* kName = "loading_action";
    static constexpr const char* kLayoutFile = "Public/Loading.csb";

    void update(float /*dt*/) override {}
    virtual void initCsbNode();
};
