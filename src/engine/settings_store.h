#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Key-value settings with string, integer and byte values, kept in an SQLite
// database in the writable directory. Every write is committed before the
// call returns, so a crash never loses or tears a value. Byte values are kept
// in fixed-size chunks so that `appendDataForKey` costs the same whatever
// the value's length. Each key holds one value of one kind: a set of any
// kind replaces it, and a typed read of another kind gives the fallback.
class SettingsStore {
  public:
    // The store of the app: "settings.db" in the writable directory, opened
    // on first use.
    static SettingsStore* getInstance();
    // Closes the app's store so that the next `getInstance()` opens it anew
    // (tests use this after changing the writable directory).
    static void resetInstance();

    // A store on an explicit database file; false from `isOpen()` on failure.
    explicit SettingsStore(const std::string& databasePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool isOpen() const;
    const std::string& getPath() const { return path_; }

    std::string getStringForKey(const std::string& key, const std::string& fallback = "");
    bool setStringForKey(const std::string& key, const std::string& value);

    int getIntegerForKey(const std::string& key, int fallback = 0);
    bool setIntegerForKey(const std::string& key, int value);

    // The whole byte value; empty when absent.
    std::vector<unsigned char> getDataForKey(const std::string& key);
    std::size_t getDataSizeForKey(const std::string& key);
    bool setDataForKey(const std::string& key, const unsigned char* bytes, std::size_t length);
    // Extends the byte value by `bytes` (creating it when absent); false,
    // changing nothing, when the key holds a string or an integer.
    bool appendDataForKey(const std::string& key, const unsigned char* bytes, std::size_t length);

    bool hasKey(const std::string& key);
    // True when the key holds nothing afterwards, absent before included.
    bool deleteValueForKey(const std::string& key);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

}  // namespace engine
