#pragma once

#include <string>
#include <vector>

#include "pages/lists/animal_lists.h"

// What an import of an animal list tells the user: how many animals came
// in, how many lines were skipped and why (the first few by line), or why
// the file was refused. In the user's language.
namespace import_report {

inline constexpr const char* kLayout = "Public/ImportReport.csb";
// Skipped lines named one by one; the rest are counted.
inline constexpr std::size_t kLinesNamed = 4;

// `pattern` with "{0}", "{1}", ... replaced by `values`.
std::string fill(std::string pattern, const std::vector<std::string>& values);

std::string title(const AnimalLists::ImportReport& report);
std::string message(const AnimalLists::ImportReport& report);

// The report as a dialog with one "OK" button, over everything.
void show(const AnimalLists::ImportReport& report);

}  // namespace import_report
