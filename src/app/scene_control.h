#pragma once

#include "engine/node.h"
#include "views/rf_layer.h"

// The page stack as the pages see it: forwards to the main scene, so a page
// moves between pages without knowing the main scene.
class SceneControl : public engine::Node {
  public:
    static SceneControl* getInstance();

    void replaceLayer(RFLayer* page);
    void jumpToLayer(RFLayer* page);
    void jumpBack();
    RFLayer* getCurrectLayer();
};
