/*
 * Builds the key list for display from the kSessionKeys table.
 */
#include "desktop/app/session_keys.h"

namespace desktop {

std::string sessionKeysText() {
    std::string text;
    for (const SessionKeyInfo& info : kSessionKeys) {
        text += "  ";
        text += info.label;
        // Pads labels to five columns: "F2" gets three spaces. Labels must not be longer, since
        // the subtraction is unsigned.
        text += std::string(5 - std::string(info.label).size(), ' ');
        text += info.what;
        text += '\n';
    }
    text += "  The keys act on the connected scanner, else on the one they acted on last.\n";
    return text;
}

}  // namespace desktop
