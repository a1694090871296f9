#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log/log.h"

// The test sink: while alive, every log message is kept here instead of
// reaching the host's output; the sink before it comes back afterwards.
class LogCapture {
  public:
    struct Entry {
        engine::log::Level level;
        std::string message;
    };

    LogCapture()
        : previous_(engine::log::setSink([this](engine::log::Level level, std::string_view text) {
              entries_.push_back({level, std::string(text)});
          })) {}
    ~LogCapture() { engine::log::setSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }

    // How many messages at this level contain the text.
    int count(engine::log::Level level, std::string_view text) const {
        int found = 0;
        for (const Entry& entry : entries_) {
            if (entry.level == level && entry.message.find(text) != std::string::npos) {
                ++found;
            }
        }
        return found;
    }

  private:
    std::vector<Entry> entries_;
    engine::log::Sink previous_;
};
