/*
 * Copies the reads of each session into a vector of its own, then lists the sheets, pairing names
 * and copies by index.
 */
#include "pages/log/session_sheets.h"

#include "pages/log/read_time.h"

SessionSheets::SessionSheets(std::span<const TagData> tags, const std::vector<LogSession>& sessions,
                             const std::string& allName) {
    std::vector<const LogSession*> withReads;
    for (const LogSession& session : sessions) {
        std::vector<TagData> in;
        for (const TagData& tag : tags) {
            const std::int64_t at = read_time::secondsOf(tag);
            // The end is exclusive, and a read inside two overlapping sessions is copied to both.
            if (at >= session.start && at < session.until()) {
                in.push_back(tag);
            }
        }
        if (!in.empty()) {
            sessionTags_.push_back(std::move(in));
            withReads.push_back(&session);
        }
    }
    sheets_.push_back({allName, tags});
    for (std::size_t i = 0; i < withReads.size(); ++i) {
        sheets_.push_back({withReads[i]->name, sessionTags_[i]});
    }
}
