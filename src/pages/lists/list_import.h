#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pages/lists/animal_list.h"

// Reads an animal list file: the CSV that comes with a batch of ear tags or
// that farm software exports, pairing each electronic ID with a visual ID
// (and maybe a name, a group, notes).
//
// The separator (comma, semicolon or tab) is the one the first line uses
// most; a UTF-8 byte-order mark is dropped, and a file that is not UTF-8 is
// read as Latin-1 (older farm software writes that). The first line is a
// header when none of its cells is a tag number and it names a column or
// has no digit at all. The electronic ID's column is the one most of the
// first lines hold tag numbers in (see tag_key); the visual ID's and the
// name's are found by their header, else the visual ID is the first other
// column. Every other column is kept as it is.
namespace list_import {

enum class SkipReason {
    NoTagNumber,    // the line's ID cell is empty
    NotATagNumber,  // it holds something else (`detail`)
    SameTagAs,      // an earlier line has the same tag (`otherLine`)
};

struct SkippedLine {
    std::size_t line = 0;
    SkipReason reason = SkipReason::NoTagNumber;
    std::size_t otherLine = 0;
    std::string detail;
};

enum class Failure {
    None,
    NotText,      // holds zero bytes: not a text file at all
    NoTagColumn,  // no column holds tag numbers (also: an empty file)
};

struct Result {
    Failure failure = Failure::None;
    AnimalList list;
    std::vector<SkippedLine> skipped;
    bool readAsLatin1 = false;
};

// Parses `bytes` into a list named `name`. Empty lines are passed over
// without a word; every other line becomes an animal or a skipped line.
Result parse(std::string_view bytes, const std::string& name);

// The list's name for a file path: its file name without the extension.
std::string nameForPath(const std::string& path);

}  // namespace list_import
