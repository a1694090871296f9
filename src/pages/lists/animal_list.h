#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pages/lists/tag_key.h"

// One imported animal list: for each electronic tag its other cells (the
// visual ID, a name, whatever else the file had), found by the tag's key in
// one hash probe or two. Kept compact, since a list may hold a whole
// region's herds: the cell texts of all animals share one buffer.
class AnimalList {
  public:
    struct Animal {
        tag_key::Key key = 0;
        // The line of the file the animal came from (1-based).
        std::uint32_t line = 0;
        // Its cells in `cells_`, separated by kCellSeparator.
        std::uint32_t cellsBegin = 0;
        std::uint32_t cellsEnd = 0;
    };
    // Never inside a cell: the importer turns control characters to spaces.
    static constexpr char kCellSeparator = '\x1f';

    AnimalList() = default;
    AnimalList(std::string name, std::vector<std::string> headers, int visualColumn,
               int nameColumn);

    const std::string& name() const { return name_; }
    // The file's column names except the electronic ID's, in file order.
    const std::vector<std::string>& headers() const { return headers_; }
    int visualColumn() const { return visualColumn_; }
    int nameColumn() const { return nameColumn_; }
    // When the list was imported, seconds from 2000-01-01 on the phone's
    // clock; 0 for a list stored before the time was kept.
    std::int64_t importedAt() const { return importedAt_; }
    void setImportedAt(std::int64_t at) { importedAt_ = at; }

    // Adds an animal with `cells` in header order; false (adding nothing)
    // when the list holds its key already.
    bool add(tag_key::Key key, std::uint32_t line, const std::vector<std::string_view>& cells);
    void reserve(std::size_t animals, std::size_t cellBytes);
    // Gives back what growing left over, once the list is complete.
    void shrinkToFit();

    const Animal* find(tag_key::Key key) const;
    std::size_t size() const { return animals_.size(); }
    const std::vector<Animal>& animals() const { return animals_; }

    // Cell `column` of `animal`; "" when it has none.
    std::string_view cell(const Animal& animal, int column) const;
    std::string_view visualId(const Animal& animal) const { return cell(animal, visualColumn_); }
    std::string_view animalName(const Animal& animal) const { return cell(animal, nameColumn_); }
    // All of the animal's cells, header order.
    std::vector<std::string> cells(const Animal& animal) const;

    // Bytes this list holds on the heap.
    std::size_t memoryBytes() const;

    // The list as bytes for storing, and back; `fromBytes` is false for
    // bytes that are not a whole list.
    std::string rowsToBytes() const;
    bool rowsFromBytes(std::string_view bytes);

  private:
    std::size_t slotOf(tag_key::Key key) const;
    void rebuildSlots(std::size_t minimum);
    void insertSlot(tag_key::Key key, std::size_t index);
    void pushAnimal(const Animal& animal);

    std::string name_;
    std::vector<std::string> headers_;
    int visualColumn_ = -1;
    int nameColumn_ = -1;
    std::int64_t importedAt_ = 0;
    std::vector<Animal> animals_;
    std::string cells_;
    // Open addressing: index + 1 into `animals_`, 0 for an empty slot; the
    // size is a power of two, at most half full.
    std::vector<std::uint32_t> slots_;
};
