/*
 * Stores animals as fixed-size records in the order added, with their cell texts joined in one
 * buffer and a hash table from tag key to record index. Adding looks the key up first, then
 * appends the text, the record and the table entry. Lookups probe the table and cut cells out of
 * the shared text on demand. The rows can be written to bytes and read back, which rebuilds the
 * table. Pointers and views handed out last only until the list next changes.
 */
#include "pages/lists/animal_list.h"

#include <algorithm>
#include <utility>

AnimalList::AnimalList(std::string name, std::vector<std::string> headers, int visualColumn,
                       int nameColumn)
    : name_(std::move(name)),
      headers_(std::move(headers)),
      visualColumn_(visualColumn),
      nameColumn_(nameColumn) {}

std::size_t AnimalList::slotOf(tag_key::Key key) const {
    // Fibonacci hashing: national IDs of one batch are consecutive numbers.
    const std::uint64_t mixed = key * 0x9E3779B97F4A7C15ULL;
    // The upper half of the product is the better mixed one. The mask stands in for a modulo and
    // needs a power of two: with 16 slots, bits 32 to 35 pick the slot.
    return static_cast<std::size_t>(mixed >> 32) & (slots_.size() - 1);
}

// Rounds up to a power of two from 16, so a minimum of 20 gives 32. Every animal is entered again
// because its slot depends on the table size.
void AnimalList::rebuildSlots(std::size_t minimum) {
    std::size_t size = 16;
    while (size < minimum) {
        size *= 2;
    }
    slots_.assign(size, 0);
    for (std::size_t i = 0; i < animals_.size(); ++i) {
        insertSlot(animals_[i].key, i);
    }
}

// Linear probing, wrapping at the end. It needs a free slot to stop and doesn't look for
// duplicates; callers do both beforehand.
void AnimalList::insertSlot(tag_key::Key key, std::size_t index) {
    std::size_t slot = slotOf(key);
    while (slots_[slot] != 0) {
        slot = (slot + 1) & (slots_.size() - 1);
    }
    slots_[slot] = static_cast<std::uint32_t>(index + 1);
}

void AnimalList::pushAnimal(const Animal& animal) {
    if ((animals_.size() + 1) * 2 > slots_.size()) {
        // Growing comes before the append, since a rebuild enters all of animals_ and the new one
        // would otherwise get two slots. The ninth animal needs 18 slots, so a table of 16 becomes
        // 32.
        rebuildSlots(std::max(slots_.size() * 2, (animals_.size() + 1) * 2));
    }
    animals_.push_back(animal);
    insertSlot(animal.key, animals_.size() - 1);
}

void AnimalList::reserve(std::size_t animals, std::size_t cellBytes) {
    animals_.reserve(animals);
    cells_.reserve(cellBytes);
    // Two slots per animal, the same bound pushAnimal keeps, so filling up to this count causes no
    // rebuild.
    if (slots_.size() < animals * 2) {
        rebuildSlots(animals * 2);
    }
}

void AnimalList::shrinkToFit() {
    animals_.shrink_to_fit();
    cells_.shrink_to_fit();
}

const AnimalList::Animal* AnimalList::find(tag_key::Key key) const {
    if (slots_.empty()) {
        return nullptr;
    }
    for (std::size_t slot = slotOf(key);; slot = (slot + 1) & (slots_.size() - 1)) {
        const std::uint32_t entry = slots_[slot];
        // Entries are never removed singly, so the first empty slot proves the key absent. At
        // least half the slots are empty, which also ends the loop.
        if (entry == 0) {
            return nullptr;
        }
        if (animals_[entry - 1].key == key) {
            return &animals_[entry - 1];
        }
    }
}

bool AnimalList::add(tag_key::Key key, std::uint32_t line,
                     const std::vector<std::string_view>& cells) {
    if (find(key) != nullptr) {
        return false;
    }
    Animal animal;
    animal.key = key;
    animal.line = line;
    // The cells "A1" and "Bella" in an empty list become eight characters with the separator
    // between them, so the range is 0 to 8.
    animal.cellsBegin = static_cast<std::uint32_t>(cells_.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            cells_ += kCellSeparator;
        }
        cells_ += cells[i];
    }
    animal.cellsEnd = static_cast<std::uint32_t>(cells_.size());
    pushAnimal(animal);
    return true;
}

std::string_view AnimalList::cell(const Animal& animal, int column) const {
    // A negative column means the list has no such column, as with the default of -1 for the
    // visual ID and name.
    if (column < 0 || animal.cellsEnd > cells_.size() || animal.cellsBegin > animal.cellsEnd) {
        return {};
    }
    std::string_view rest(cells_.data() + animal.cellsBegin, animal.cellsEnd - animal.cellsBegin);
    for (int i = 0; i < column; ++i) {
        const std::size_t separator = rest.find(kCellSeparator);
        if (separator == std::string_view::npos) {
            return {};
        }
        // For "A1" and "Bella", column 1 drops three characters and leaves "Bella".
        rest.remove_prefix(separator + 1);
    }
    // In the last cell no separator is found, and substr then takes all that is left.
    return rest.substr(0, rest.find(kCellSeparator));
}

std::vector<std::string> AnimalList::cells(const Animal& animal) const {
    std::vector<std::string> out;
    out.reserve(headers_.size());
    // Goes by the headers, so the result has one entry per header, with "" where the animal has
    // fewer cells.
    for (std::size_t i = 0; i < headers_.size(); ++i) {
        out.emplace_back(cell(animal, static_cast<int>(i)));
    }
    return out;
}

std::size_t AnimalList::memoryBytes() const {
    std::size_t bytes = animals_.capacity() * sizeof(Animal) + cells_.capacity() +
                        slots_.capacity() * sizeof(std::uint32_t) + name_.capacity();
    for (const std::string& header : headers_) {
        bytes += sizeof(std::string) + header.capacity();
    }
    return bytes;
}

namespace {

// Lowest byte first, whatever the machine's own order: 0x1234 in two bytes is written as 34 12.
void putNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Takes the bytes off the front of the input; when too few are left, both input and value stay as
// they were.
bool takeNumber(std::string_view& in, std::uint64_t& value, int bytes) {
    if (in.size() < static_cast<std::size_t>(bytes)) {
        return false;
    }
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set
        // the higher bits.
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    in.remove_prefix(static_cast<std::size_t>(bytes));
    return true;
}

}  // namespace

// Per animal: key (8 bytes), line (4), length of its cell text (4), the
// cell text; little-endian.
std::string AnimalList::rowsToBytes() const {
    std::string out;
    // 8 + 4 + 4 fixed bytes per animal plus the text, so the buffer doesn't need to grow.
    out.reserve(animals_.size() * 16 + cells_.size());
    for (const Animal& animal : animals_) {
        putNumber(out, animal.key, 8);
        putNumber(out, animal.line, 4);
        putNumber(out, animal.cellsEnd - animal.cellsBegin, 4);
        out.append(cells_, animal.cellsBegin, animal.cellsEnd - animal.cellsBegin);
    }
    return out;
}

// Replaces the rows only; name, headers and column numbers are not in these bytes. After false the
// rows read so far remain, so the caller must not use the list.
bool AnimalList::rowsFromBytes(std::string_view bytes) {
    animals_.clear();
    cells_.clear();
    slots_.clear();
    std::vector<std::string_view> cells;
    while (!bytes.empty()) {
        std::uint64_t key = 0;
        std::uint64_t line = 0;
        std::uint64_t length = 0;
        // The length is checked against what follows the 16 fixed bytes, before any text is taken.
        if (!takeNumber(bytes, key, 8) || !takeNumber(bytes, line, 4) ||
            !takeNumber(bytes, length, 4) || length > bytes.size()) {
            return false;
        }
        Animal animal;
        animal.key = key;
        animal.line = static_cast<std::uint32_t>(line);
        animal.cellsBegin = static_cast<std::uint32_t>(cells_.size());
        cells_.append(bytes.substr(0, length));
        animal.cellsEnd = static_cast<std::uint32_t>(cells_.size());
        bytes.remove_prefix(length);
        // pushAnimal trusts its key to be new, so a repeated one has to be caught here.
        if (find(key) != nullptr) {
            return false;
        }
        pushAnimal(animal);
    }
    shrinkToFit();
    return true;
}
