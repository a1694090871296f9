#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/local_time.h"
#include "pages/lists/animal_list.h"
#include "protocol/tag_data.h"

// A group checked against its list: which animals of the list were read,
// which were not, and which reads are of animals the list does not hold.
namespace list_check {

enum class Range { Today, Session, All };

// A session's time window for Range::Session: reads with a time (seconds
// from 2000-01-01) in [from, until).
struct Window {
    std::int64_t from = 0;
    std::int64_t until = 0;
};

struct Result {
    // Animals of the list read at least once.
    std::size_t seen = 0;
    // Indices into the list's animals of those not read, in list order.
    std::vector<std::uint32_t> missing;
    // Distinct tags read that the list does not hold.
    std::size_t notOnList = 0;
    // Reads in the range, repeats included.
    std::size_t reads = 0;
};

// Whether `tag` was read on `today`'s date (the record's own date).
bool isOn(const TagData& tag, const engine::LocalTime& today);

// Checks `reads` (those in `range`: of `today`, inside `session`, or all)
// against `list`.
Result check(const AnimalList& list, std::span<const TagData> reads, Range range,
             const engine::LocalTime& today, Window session = {});

}  // namespace list_check
