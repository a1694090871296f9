#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace engine::store {

// SQLite's quick check of a settings file on a connection of its own, on a
// thread of its own, so the app goes on meanwhile: the store's connection
// reads and writes as before (in WAL mode the check reads one snapshot).
class BackgroundCheck {
  public:
    enum class Verdict {
        // Not started, or its verdict already taken.
        Idle,
        Running,
        Sound,
        Damaged,
        // Stopped before it was over: worth running again.
        Interrupted,
        // The file could not be opened or read for a reason other than damage.
        Failed,
    };

    BackgroundCheck() = default;
    ~BackgroundCheck();
    BackgroundCheck(const BackgroundCheck&) = delete;
    BackgroundCheck& operator=(const BackgroundCheck&) = delete;

    // Starts the check of the file at `path` unless one is under way.
    void start(const std::string& path);
    // Running while under way (with `wait`: waits for it to end); once
    // over, the verdict (and `problem` for Damaged), taken once: the check
    // is Idle again afterwards.
    Verdict poll(std::string& problem, bool wait = false);
    // Interrupts a check under way and waits for its thread; its verdict is
    // dropped.
    void stop();

  private:
    void run(std::string path);

    std::thread thread_;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    // The check's connection while it is open, for `stop()`; guarded.
    sqlite3* connection_ = nullptr;
    bool stopping_ = false;
    Verdict verdict_ = Verdict::Idle;
    std::string problem_;
};

}  // namespace engine::store
