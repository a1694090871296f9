/*
 * Imports one file into the shared animal lists, logs the outcome and shows it, and offers the
 * same steps to Java as a native method.
 */
#include "pages/lists/list_entry.h"

#include "engine/java/java_bridge.h"
#include "engine/log/log.h"
#include "pages/lists/import_report.h"
#include "pages/memory/share_file.h"

namespace list_entry {

AnimalLists::ImportReport importListFile(const std::string& path) {
    AnimalLists::ImportReport report = AnimalLists::getInstance()->importFile(path);
    engine::log::info("animal list %s: %s", path.c_str(), import_report::message(report).c_str());
    import_report::show(report);
    return report;
}

void registerJavaBinding() {
    // Later calls stop at this flag, so the bridge is given the binding once.
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    engine::java::ClassBinding binding;
    binding.className = ShareFile::kMainActivityClass;
    binding.natives.push_back(
        {kImportNative, kImportSignature, [](const std::vector<engine::java::Value>& args) {
             // A call without arguments goes on with an empty path, so it still ends in a report
             // and a result for Java.
             const std::string path = args.empty() ? "" : engine::java::asString(args[0]);
             return engine::java::Value{importListFile(path).ok()};
         }});
    engine::java::registerBinding(binding);
}

}  // namespace list_entry
