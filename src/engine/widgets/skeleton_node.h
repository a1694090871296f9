#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/redraw.h"

namespace engine {

// Plays the named animations of a skeleton. Time within an animation is
// not modelled: a host draws a playing skeleton as a busy spinner.
class AnimationPlayer {
  public:
    // The animation data: a name and whether it loops.
    void addAnimation(const std::string& name, bool loop);
    bool hasAnimation(const std::string& name) const;
    // Starts `name`. `blendTime` and `loop` of -1 take what the data says;
    // `loop` 0 plays once, 1 loops. An unknown name changes nothing (false).
    bool play(const std::string& name, int blendTime = -1, int loop = -1);
    void stop() { assignAndMark(playing_, false); }
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return looping_; }
    const std::string& getCurrentAnimationName() const { return current_; }

  private:
    struct Animation {
        std::string name;
        bool loop = true;
    };
    std::vector<Animation> animations_;
    std::string current_;
    bool playing_ = false;
    bool looping_ = false;
};

// A skeletal-animation node. While an animation plays it draws a busy
// spinner centred in its content size (kSpinnerSize across when it has none),
// turning with the director's clock. A skeleton given pictures of its own
// (children) shows those instead: one spinner, not two on top of each other.
class SkeletonNode : public Node {
  public:
    static constexpr float kSpinnerSize = 96;
    static constexpr int kSpinnerSpokes = 12;

    SkeletonNode() = default;
    static SkeletonNode* create();
    AnimationPlayer* getAnimationPlayer() { return &player_; }
    const AnimationPlayer* getAnimationPlayer() const { return &player_; }

    void draw(const DrawContext& context) const override;
    // A playing spinner turns with the clock alone.
    bool redrawsEveryFrame() const override { return player_.isPlaying(); }

  private:
    AnimationPlayer player_;
};

}  // namespace engine
