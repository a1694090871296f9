/*
 * Forwards a press of the delete button to whichever callback is set at that moment.
 */
#include "pages/memory/memory_top.h"

#include "engine/widgets/button.h"

void MemoryTop::initCsbNode() {
    if (auto* deleteButton = childNamed<engine::Button>("Btn_delete")) {
        deleteButton->addClickEventListener([this](engine::Node* /*sender*/) {
            if (btnBack) {
                // The copy keeps the running callback alive if it replaces btnBack.
                const std::function<void()> callback = btnBack;
                callback();
            }
        });
    }
}
