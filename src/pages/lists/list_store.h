#pragma once

#include <string>
#include <vector>

#include "pages/lists/animal_list.h"

struct sqlite3;

// The animal lists in the app's settings file, in a table of their own
// ("animal_lists", one row per list), beside the settings and the tag log
// and never inside them. A connection of its own on that file, so the
// settings store's interface stays as it is. Every call reports failure.
class ListStore {
  public:
    // The file of the app's settings store.
    static std::string appDatabasePath();

    explicit ListStore(std::string databasePath);
    ~ListStore();
    ListStore(const ListStore&) = delete;
    ListStore& operator=(const ListStore&) = delete;

    // Stores `list` in one transaction, replacing a list of the same name
    // (`replaced` tells); on false nothing changed.
    [[nodiscard]] bool save(const AnimalList& list, bool& replaced);
    // Removes the list named `name`; true when none is stored afterwards.
    [[nodiscard]] bool remove(const std::string& name);
    // Every stored list, oldest import first. Lists that do not read back
    // whole are left out and counted in `unreadable`; false when the table
    // cannot be read at all.
    bool loadAll(std::vector<AnimalList>& lists, int& unreadable);

  private:
    bool open();
    bool exec(const char* sql);

    std::string path_;
    sqlite3* db_ = nullptr;
};
