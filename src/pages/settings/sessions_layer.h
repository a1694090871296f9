#pragma once

#include <cstdint>
#include <string>

#include "engine/widgets/edit_box.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"

namespace engine {
class ScrollView;
}

// Sessions in Settings ("Settings/Sessions.csb"), a new page each time it is
// opened: start a session under the name in the field beside "Start
// session" (the date and time until edited) or end it,
// and the sessions so far, newest first, with their time, reads and
// animals, each to show in the log, export, rename or delete. Deleting a
// session never deletes a read.
class SessionsLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<SessionsLayer>;
    static constexpr const char* kLayoutFile = "Settings/Sessions.csb";
    static constexpr const char* kControlRow = "Settings/Items/SessionControl.csb";
    static constexpr const char* kSessionRow = "Settings/Items/SessionRow.csb";
    static constexpr float kRowHeight = 220.0f;

    ~SessionsLayer() override;
    void initCsbNode() override;
    // Builds the rows again from the stored sessions.
    void showSessions();

    void editBoxReturn(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;

  private:
    engine::ScrollView* list() const;
    void startSession();
    void endSession();
    void beginRename(std::uint32_t id, engine::Node* row);
    void finishRename();
    void exportSession(std::uint32_t id);
    void showInLog(std::uint32_t id);
    void deleteSession(std::uint32_t id);
    void changed();

    // The field for the name of the session to start, beside its button:
    // there while no session runs, and after "Start session" was tapped
    // during one (the next one is named before it starts).
    void addStartNameField(engine::Node* control);
    void onStartPressed();
    std::string nameToStart() const;

    engine::EditBox* nameField_ = nullptr;  // a child while renaming
    std::uint32_t renaming_ = 0;
    engine::EditBox* startName_ = nullptr;  // a child of the control row
    std::string startDefault_;              // the date and time it shows
    bool namingNext_ = false;
};
