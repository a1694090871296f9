#pragma once

#include <string>

#include "views/csb_reader.h"
#include "views/rf_layer.h"

namespace engine {
class ScrollView;
}

// The imported animal lists ("Settings/AnimalLists.csb"), a new page each
// time it is opened from Settings: each list with its number of animals,
// when it was imported and the columns it has, to check the log against it
// or to remove it. Removing asks first; the tag log keeps every read.
class AnimalListsLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<AnimalListsLayer>;
    static constexpr const char* kLayoutFile = "Settings/AnimalLists.csb";
    static constexpr const char* kListRow = "Settings/Items/AnimalListRow.csb";
    static constexpr const char* kConfirmLayout = "LOG/Warning.csb";
    static constexpr float kRowHeight = 260.0f;

    ~AnimalListsLayer() override;
    void initCsbNode() override;
    // Builds the rows again from the lists.
    void showLists();
    // Asks whether to remove the list named `name`, and removes it on yes.
    void askToRemove(const std::string& name);

  private:
    engine::ScrollView* rows() const;

    int listener_ = 0;
};
