#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/lists/animal_list.h"
#include "pages/lists/list_import.h"
#include "pages/lists/list_store.h"
#include "protocol/tag_data.h"

// The animal lists the user imported, kept in the app's settings file and
// loaded on first use: import (with its report), lookup of a tag read live
// or stored, removal.
class AnimalLists {
  public:
    // The largest file an import reads; a herd list is far smaller.
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} * 1024 * 1024;

    struct ImportReport {
        enum class Outcome { Imported, Unreadable, TooLarge, NotText, NoTagColumn, NotSaved };
        Outcome outcome = Outcome::Unreadable;
        std::string listName;
        std::size_t imported = 0;
        std::vector<list_import::SkippedLine> skipped;
        // A list of the same name was there before and is replaced.
        bool replaced = false;
        bool readAsLatin1 = false;
        bool ok() const { return outcome == Outcome::Imported; }
    };

    struct Match {
        const AnimalList* list = nullptr;
        const AnimalList::Animal* animal = nullptr;
        std::string_view visualId() const { return list->visualId(*animal); }
        std::string_view name() const { return list->animalName(*animal); }
    };

    // The app's lists, on the app's settings file.
    static AnimalLists* getInstance();
    // Forgets the app's lists (tests, after changing the writable directory).
    static void resetInstance();

    // Lists on the given settings file.
    explicit AnimalLists(std::string databasePath);
    const std::string& databasePath() const { return databasePath_; }

    // Reads, checks and stores the file at `path` as the list named after
    // the file, in one transaction: a file that fails leaves every list as
    // it was. Tells `changed` listeners when a list was stored.
    ImportReport importFile(const std::string& path);
    ImportReport importBytes(std::string_view bytes, const std::string& listName);

    // Oldest import first.
    const std::vector<AnimalList>& lists();
    const AnimalList* findList(const std::string& name);
    [[nodiscard]] bool removeList(const std::string& name);

    // The tag in the most recently imported list that holds it.
    std::optional<Match> find(const TagData& tag);
    std::optional<Match> find(tag_key::Key key);

    // Whether the visual ID of `tag`'s animal, read as the log's search reads
    // what is typed (hexadecimal digits, upper case), holds `digits`. The
    // search of the tag log finds animals by their ear tag so.
    bool visualIdContains(const TagData& tag, const std::string& digits);

    // The list the log is being checked against: rows of reads that are not
    // on it are marked. "" for none; a name no list has marks nothing.
    void setMarkedList(const std::string& name);
    const AnimalList* markedList();

    // Called after every change of the lists (the marked one included); returns an id for
    // `unlisten`.
    int listen(std::function<void()> changed);
    void unlisten(int id);

  private:
    void load();
    void notify();

    std::string databasePath_;
    ListStore store_;
    bool loaded_ = false;
    std::string markedList_;
    std::vector<AnimalList> lists_;
};
