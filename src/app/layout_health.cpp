/*
 * Runs a fixed list of layout names through the loader's check and turns every non-empty result
 * into a line that is both logged and returned.
 */
#include "app/layout_health.h"

#include "engine/layout/layout_loader.h"
#include "engine/log/log.h"

namespace layout_health {

const std::vector<std::string>& appLayouts() {
    // Built on the first call and kept for the process, so the returned reference stays valid. The
    // list is kept by hand: a layout missing here is not checked at launch.
    static const std::vector<std::string> layouts = {
        "Public/Layer.csb",
        "LOG/Layer.csb",
        "LOG/Warning.csb",
        "LOG/DeleteWarnning.csb",
        "LOG/frameDelete.csb",
        "Memory/MemoryScene.csb",
        "Public/ExportChoice.csb",
        "Public/Loading.csb",
        "Public/LowBattery.csb",
        "Public/MemoryFull.csb",
        "Public/SuccessPop.csb",
        "Reader/Reader.csb",
        "Reader/ListItem.csb",
        "Reader/ScannerSetting.csb",
        "Reader/Infos/InputView.csb",
        "Settings/Settings.csb",
        "Settings/Language.csb",
        "Settings/FAQ.csb",
    };
    return layouts;
}

std::vector<std::string> reportBrokenLayouts() {
    std::vector<std::string> lines;
    for (const std::string& layout : appLayouts()) {
        const std::string problem = engine::LayoutLoader::checkFile(layout);
        // An empty string means the file passed.
        if (!problem.empty()) {
            lines.push_back(problem + "; the page that needs it stays closed");
            engine::log::error("%s", lines.back().c_str());
        }
    }
    return lines;
}

}  // namespace layout_health
