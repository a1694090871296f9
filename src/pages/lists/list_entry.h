#pragma once

#include <string>

#include "pages/lists/animal_lists.h"

// How a file becomes an animal list from outside the pages: the desktop's
// window drop and --import, and the phone's own file picker, which calls the
// main activity's native importAnimalList(String path) with the picked file.
// Each imports the file and shows the report over the running app.
namespace list_entry {

inline constexpr const char* kImportNative = "importAnimalList";
inline constexpr const char* kImportSignature = "(Ljava/lang/String;)Z";

// Imports the file at `path` and shows the report; the report is returned
// as well (its `ok()` is what the Java side gets back).
AnimalLists::ImportReport importListFile(const std::string& path);

// Adds importAnimalList to the main activity's entry in the Java bridge's
// table; idempotent.
void registerJavaBinding();

}  // namespace list_entry
