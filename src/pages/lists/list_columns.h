#pragma once

#include <string>

#include "pages/lists/animal_lists.h"
#include "pages/memory/xlsx_export.h"

// The animal list columns of a spreadsheet of reads: the animal's visual ID,
// its name and the list that holds it, then every other column of the
// lists (by header, in import order; a header two lists share is one
// column). A read fills the columns of the list that names it (the one
// imported last, as on the rows); the others stay blank.
namespace list_columns {

struct Titles {
    std::string visualId = "Visual ID";
    std::string name = "Name";
    std::string list = "List";
};

// No columns at all when there is no list. `lists` must outlive the result.
xlsx_export::ListColumns of(AnimalLists& lists, const Titles& titles = {});

// The titles in the app's current language.
Titles titlesInLanguage();

}  // namespace list_columns
