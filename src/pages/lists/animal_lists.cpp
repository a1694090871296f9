/*
 * Keeps the imported lists in memory as a copy of those in the settings file, read on first use.
 * An import parses the bytes, saves the list, and only then changes the copy and tells the
 * listeners; a removal follows the same order. Tag lookups go through the lists from last to
 * first. The listeners and the current instance are process-wide, while the lists and the marked
 * name belong to one instance.
 */
#include "pages/lists/animal_lists.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "pages/log/session_store.h"

namespace {

// A function-local static, so it is built at first use, even during the start of the program.
std::unique_ptr<AnimalLists>& instance() {
    static std::unique_ptr<AnimalLists> lists;
    return lists;
}

using Outcome = AnimalLists::ImportReport::Outcome;

// Listeners belong to the process, not to one settings file: a page that
// listens keeps hearing when the app's lists move to another file.
struct Listeners {
    std::vector<std::pair<int, std::function<void()>>> entries;
    // Counts up and is never reset, so an id is not given out again after its listener has gone.
    int next = 1;
};

Listeners& listeners() {
    static Listeners all;
    return all;
}

// Reads at most `limit` + 1 bytes, so an oversized file is told from one
// that fits without reading it all.
bool readFile(const std::string& path, std::size_t limit, std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes.clear();
    char buffer[64 * 1024];
    bool ok = true;
    // Goes on at exactly `limit` bytes, since only another read tells a file that just fits from a
    // longer one.
    while (bytes.size() <= limit) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        bytes.append(buffer, got);
        if (got < sizeof buffer) {
            // A short read means either the end of the file or an error, and only ferror tells
            // them apart.
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

}  // namespace

AnimalLists* AnimalLists::getInstance() {
    // The settings file moves when the writable directory does (a test, the
    // desktop's --data-dir): the lists are those of the file in use.
    const std::string path = ListStore::appDatabasePath();
    if (!instance() || instance()->databasePath() != path) {
        // Replacing the instance destroys the old one, so pointers to it or its lists must not be
        // kept across a change of path.
        instance() = std::make_unique<AnimalLists>(path);
    }
    return instance().get();
}

// The next getInstance builds a new object that reads the file again; listeners stay registered.
void AnimalLists::resetInstance() {
    instance().reset();
}

// Members are initialised in declaration order, so databasePath_ has to be declared before store_
// for its copy to be taken before the string is moved.
AnimalLists::AnimalLists(std::string databasePath)
    : databasePath_(databasePath), store_(std::move(databasePath)) {}

void AnimalLists::load() {
    if (loaded_) {
        return;
    }
    int unreadable = 0;
    // A table that cannot be read now is tried again on the next use.
    loaded_ = store_.loadAll(lists_, unreadable);
}

const std::vector<AnimalList>& AnimalLists::lists() {
    load();
    return lists_;
}

// The pointer lasts until an import or removal changes lists_.
const AnimalList* AnimalLists::findList(const std::string& name) {
    load();
    const auto found = std::find_if(lists_.begin(), lists_.end(),
                                    [&](const AnimalList& list) { return list.name() == name; });
    return found == lists_.end() ? nullptr : &*found;
}

AnimalLists::ImportReport AnimalLists::importFile(const std::string& path) {
    ImportReport report;
    report.listName = list_import::nameForPath(path);
    std::string bytes;
    if (!readFile(path, kMaxFileBytes, bytes)) {
        report.outcome = Outcome::Unreadable;
        return report;
    }
    // A file of exactly kMaxFileBytes is accepted.
    if (bytes.size() > kMaxFileBytes) {
        report.outcome = Outcome::TooLarge;
        return report;
    }
    return importBytes(bytes, report.listName);
}

AnimalLists::ImportReport AnimalLists::importBytes(std::string_view bytes,
                                                   const std::string& listName) {
    // The stored lists must be in memory first, so that a list of the same name is found and
    // replaced below.
    load();
    ImportReport report;
    report.listName = listName;
    list_import::Result parsed = list_import::parse(bytes, listName);
    // Set before the failure checks, so a failed import also reports its skipped lines and how the
    // text was read.
    report.skipped = std::move(parsed.skipped);
    report.readAsLatin1 = parsed.readAsLatin1;
    if (parsed.failure == list_import::Failure::NotText) {
        report.outcome = Outcome::NotText;
        return report;
    }
    // A file with a tag column but no usable animal gets the same outcome as one without the
    // column.
    if (parsed.failure == list_import::Failure::NoTagColumn || parsed.list.size() == 0) {
        report.outcome = Outcome::NoTagColumn;
        return report;
    }
    parsed.list.setImportedAt(session_store::now());
    bool replaced = false;
    // Saved before lists_ is touched, so a failed save leaves the lists in memory as they were and
    // no listener is called.
    if (!store_.save(parsed.list, replaced)) {
        report.outcome = Outcome::NotSaved;
        return report;
    }
    report.outcome = Outcome::Imported;
    // Read before the list is moved from below.
    report.imported = parsed.list.size();
    report.replaced = replaced;
    // A replaced list keeps its position, and with it its rank in find; a new one goes to the end
    // and is searched first.
    const auto same = std::find_if(lists_.begin(), lists_.end(),
                                   [&](const AnimalList& list) { return list.name() == listName; });
    if (same != lists_.end()) {
        *same = std::move(parsed.list);
    } else {
        lists_.push_back(std::move(parsed.list));
    }
    notify();
    return report;
}

bool AnimalLists::removeList(const std::string& name) {
    load();
    // If the store refuses, memory and marked list stay unchanged.
    if (!store_.remove(name)) {
        return false;
    }
    lists_.erase(std::remove_if(lists_.begin(), lists_.end(),
                                [&](const AnimalList& list) { return list.name() == name; }),
                 lists_.end());
    // A check against a list that is gone ends with it.
    if (markedList_ == name) {
        // Cleared directly, not through setMarkedList, so that listeners are called once for the
        // whole removal.
        markedList_.clear();
    }
    notify();
    return true;
}

std::optional<AnimalLists::Match> AnimalLists::find(tag_key::Key key) {
    load();
    // When several lists hold the key, the last one wins. The match points into lists_ and is
    // valid only until they change.
    for (auto list = lists_.rbegin(); list != lists_.rend(); ++list) {
        if (const AnimalList::Animal* animal = list->find(key)) {
            return Match{&*list, animal};
        }
    }
    return std::nullopt;
}

std::optional<AnimalLists::Match> AnimalLists::find(const TagData& tag) {
    // Spares working out the key when there is nothing to search. Before loading, an empty lists_
    // proves nothing, so the search goes on and loads them.
    if (lists_.empty() && loaded_) {
        return std::nullopt;
    }
    const std::optional<tag_key::Key> key = tag_key::fromTag(tag);
    if (!key) {
        return std::nullopt;
    }
    return find(*key);
}

bool AnimalLists::visualIdContains(const TagData& tag, const std::string& digits) {
    if (digits.empty() || (loaded_ && lists_.empty())) {
        return false;
    }
    const std::optional<Match> match = find(tag);
    if (!match) {
        return false;
    }
    // Only hex digits of the visual ID are kept, in upper case: "NL-12 ab" becomes "12AB", which
    // contains "2A". `digits` is compared as given, so it must already be upper-case hex without
    // separators.
    std::string searchable;
    for (const char c : match->visualId()) {
        const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (std::isxdigit(static_cast<unsigned char>(upper))) {
            searchable.push_back(upper);
        }
    }
    return searchable.find(digits) != std::string::npos;
}

void AnimalLists::setMarkedList(const std::string& name) {
    // Setting the same name again calls no listener.
    if (name == markedList_) {
        return;
    }
    markedList_ = name;
    notify();
}

const AnimalList* AnimalLists::markedList() {
    // The name is looked up at each call, so a marked name without a list gives null.
    return markedList_.empty() ? nullptr : findList(markedList_);
}

int AnimalLists::listen(std::function<void()> changed) {
    Listeners& all = listeners();
    // The entry gets the number returned below; the first is 1, which leaves 0 free to mean no
    // listener.
    all.entries.emplace_back(all.next, std::move(changed));
    return all.next++;
}

void AnimalLists::unlisten(int id) {
    auto& entries = listeners().entries;
    // An unknown id removes nothing.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [id](const auto& entry) { return entry.first == id; }),
                  entries.end());
}

void AnimalLists::notify() {
    // A listener may add or remove listeners.
    const auto entries = listeners().entries;
    for (const auto& entry : entries) {
        if (entry.second) {
            entry.second();
        }
    }
}
