/*
 * Compares a list of animals with tag reads in one pass: each read is filtered by range, turned
 * into a key and looked up in the list. A found animal is flagged once in a table parallel to the
 * list, and a tag not found goes into a set, so repeats raise only the read count. Afterwards the
 * unflagged indices become the missing animals.
 */
#include "pages/lists/list_check.h"

#include <unordered_set>

#include "pages/lists/tag_key.h"
#include "pages/log/read_time.h"

namespace list_check {

bool isOn(const TagData& tag, const engine::LocalTime& today) {
    // The record's year counts from 2000, so 26 means 2026.
    return 2000 + tag.year == today.year && tag.month == today.month && tag.day == today.day;
}

Result check(const AnimalList& list, std::span<const TagData> reads, Range range,
             const engine::LocalTime& today, Window session) {
    Result result;
    std::vector<bool> read(list.size(), false);
    std::unordered_set<tag_key::Key> strangers;
    const AnimalList::Animal* first = list.animals().data();
    for (const TagData& tag : reads) {
        if (range == Range::Today && !isOn(tag, today)) {
            continue;
        }
        if (range == Range::Session) {
            const std::int64_t at = read_time::secondsOf(tag);
            if (at < session.from || at >= session.until) {
                continue;
            }
        }
        ++result.reads;
        const std::optional<tag_key::Key> key = tag_key::fromTag(tag);
        const AnimalList::Animal* animal = key ? list.find(*key) : nullptr;
        if (animal == nullptr) {
            // A tag whose number no list could name counts by its bytes.
            tag_key::Key stranger = 0;
            if (key) {
                stranger = *key;
            } else {
                for (int i = 0; i < 6; ++i) {
                    stranger = (stranger << 8) | tag.number[i];
                }
                // The six bytes fill bits 0 to 47; bit 60 keeps such a value apart from keys that
                // leave it clear.
                stranger |= tag_key::Key{1} << 60;
            }
            strangers.insert(stranger);
            continue;
        }
        // The pointer distance is the index, so find() must return a pointer into animals().
        const auto index = static_cast<std::size_t>(animal - first);
        if (!read[index]) {
            read[index] = true;
            ++result.seen;
        }
    }
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (!read[i]) {
            result.missing.push_back(static_cast<std::uint32_t>(i));
        }
    }
    result.notOnList = strangers.size();
    return result;
}

}  // namespace list_check
