#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/app/desktop_only.h"
#include "desktop/app/session_keys.h"
#include "engine/types.h"

namespace engine {
class Layer;
class Text;
}  // namespace engine

namespace desktop {

class BluezSide;
class DesktopShare;
class SimulatedPhone;

// One run of the app on the desktop, without the window: the platform's
// side of start-up (the phone's Java side simulated, the app's entry
// function, its launch handler), the frame loop's body, the app's
// lifecycle, and the session keys with their overlay. A window host feeds
// it frames, touches and keys; tests drive it directly.
class DesktopSession {
  public:
    struct Settings {
        Options options;
        // The window's drawing size in pixels.
        engine::Size framePixels{450, 800};
        // Where layouts, pictures and the language table are found.
        std::vector<std::string> resourcePaths;
        // One line for the user (stdout when empty).
        std::function<void(const std::string&)> tell;
        // Where shared files are copied; empty: the user's download folder.
        std::string shareDirectory;
        // With --radio bluez: wakes the frame loop from the radio's thread.
        std::function<void()> wake;
        // A radio problem in one line (stderr when empty).
        std::function<void(const std::string&)> warn;
    };

    explicit DesktopSession(Settings settings);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // False, having said why, when the app has nothing to run.
    bool start();
    // A normal end of the app (the window closed, quit): the store is
    // checkpointed and closed, so the next start counts this end as clean.
    // Also done by the destructor.
    void finish();
    // One pass of the frame loop: the app's frame while its loop runs; the
    // phone's side goes on even while the app is in the background.
    void frame(float dt);

    // What minimising and restoring the window do.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return background_; }

    void press(SessionKey key);
    // Imports an animal list file (a drop on the window, --import) and
    // shows the report; false when nothing was imported.
    bool importList(const std::string& path);
    bool isHelpShown() const;

    // The simulated phone side; absent on --radio bluez.
    SimulatedPhone& phone() { return *phone_; }
    bool hasSimulatedPhone() const { return phone_ != nullptr; }
    // The BlueZ side; null unless --radio bluez.
    BluezSide* bluez() { return bluez_.get(); }
    DesktopShare& share() { return *share_; }
    const std::string& dataDirectory() const { return dataDir_; }

  private:
    void tell(const std::string& line) const;
    void buildOverlay();
    void refreshOverlay();

    Settings settings_;
    std::string dataDir_;
    std::unique_ptr<SimulatedPhone> phone_;
    std::unique_ptr<BluezSide> bluez_;
    std::unique_ptr<DesktopShare> share_;
    bool started_ = false;
    bool background_ = false;
    engine::Layer* overlay_ = nullptr;  // held by one reference of ours
    engine::Text* overlayStatus_ = nullptr;
    std::string lastMessage_;
};

}  // namespace desktop
