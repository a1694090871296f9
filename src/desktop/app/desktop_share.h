#pragma once

#include <functional>
#include <memory>
#include <string>

namespace desktop {

// The phone's share sheet on the desktop: the main activity's static method
// shareSingleImage(String), as an in-process host class. Sharing a file
// copies it into a folder (the user's download folder) under its own name,
// never over a file already there ("RFIDLOG.csv", "RFIDLOG (2).csv", ...),
// tells where it went, and opens the copy when asked to.
class DesktopShare {
  public:
    struct Settings {
        std::string directory;
        bool open = false;
        // Receives one line per share; stdout when empty.
        std::function<void(const std::string&)> tell;
        // Opens a copy; the desktop's opener when empty.
        std::function<bool(const std::string&)> opener;
        // Told the file's name and the folder after each share, and whether
        // the copy is there (the window shows it as a short notice).
        std::function<void(const std::string& name, const std::string& folder, bool saved)> done;
    };

    // Installs the host class; destroying the object removes it.
    explicit DesktopShare(Settings settings);
    ~DesktopShare();
    DesktopShare(const DesktopShare&) = delete;
    DesktopShare& operator=(const DesktopShare&) = delete;

    // What shareSingleImage does; the full path of the copy, or "" when
    // nothing was copied.
    std::string share(const std::string& path);
    int shares() const { return shares_; }

  private:
    void tell(const std::string& line) const;
    void report(const std::string& name, bool saved) const;

    Settings settings_;
    int shares_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace desktop
