/*
 * Creates scenes and layers sized to the director's window size at init; a layer can also paint a
 * background.
 */
#include "engine/scene.h"

#include "engine/director.h"
#include "engine/render/draw_walk.h"
#include "engine/render/render_backend.h"

namespace engine {

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::draw(const DrawContext& context) const {
    // With no colour set nothing is drawn. The rectangle is in the layer's own space; the
    // context's transform places it.
    if (background_) {
        context.backend.fillRect(Rect{{0, 0}, getContentSize()}, context.transform, *background_,
                                 context.opacity);
    }
}

}  // namespace engine
