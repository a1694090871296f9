#include "pages/memory/memory_top.h"

#include "engine/widgets/button.h"

void MemoryTop::initCsbNode() {
    if (auto* deleteButton = dynamic_cast<engine::Button*>(getChildByName("Btn_delete"))) {
        deleteButton->addClickEventListener([this](engine::Node* /*sender*/) {
            if (btnBack) {
                const std::function<void()> callback = btnBack;
                callback();
            }
        });
    }
}
