/*
 * Walks the app through a fixed list of screens in an offscreen window and saves a picture of
 * each. runTour prepares the folders, the host and the session, then runs the entries of steps()
 * in order. Each step acts through TourDriver, which finds nodes by name, clicks them and lets app
 * time pass frame by frame. Steps build on what earlier ones leave behind, such as a connected
 * scanner, an open dialog or an imported list, so their order matters. A step that fails is listed
 * with its reason and the tour goes on.
 */
#include "desktop/app/tour.h"

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include "app/main_scene.h"
#include "desktop/app/desktop_session.h"
#include "desktop/app/simulated_phone.h"
#include "desktop/app/tour_lists.h"
#include "desktop/sdl/sdl_host.h"
#include "engine/director.h"
#include "engine/local_time.h"
#include "engine/log/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/edit_box.h"
#include "engine/widgets/widget.h"
#include "protocol/command_codes.h"
#include "sim/tag_record.h"

namespace desktop {

namespace fs = std::filesystem;

namespace {

constexpr engine::Size kTourFrame{720, 1280};
constexpr float kFrame = 1.0f / 30.0f;

// Finds and clicks what a user would, in the running scene.
class TourDriver {
  public:
    explicit TourDriver(DesktopSession& session) : session_(session) {}

    // This is how the driver lets app time pass: nothing sleeps, the session just runs frames of
    // 1/30 s. wait(1.0f) runs about 30 of them, as fast as the machine can.
    void wait(float seconds) {
        for (float t = 0; t < seconds; t += kFrame)
            session_.frame(kFrame);
    }

    // The first visible node named `name` below `from` (depth first, in
    // drawing order); a path "A/B" finds B below A.
    engine::Node* find(const std::string& path, engine::Node* from = nullptr) const {
        engine::Node* node = from ? from : engine::Director::getInstance()->getRunningScene();
        std::size_t at = 0;
        // For "TOP/Btn_send" the first pass finds TOP and moves `at` to 4, the second finds
        // Btn_send at any depth below it and stops. Only the first match for TOP is tried; if it
        // holds no Btn_send, the result is null even when a later TOP does.
        while (node != nullptr && at <= path.size()) {
            const std::size_t slash = path.find('/', at);
            const std::string part =
                path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
            node = findBelow(node, part);
            if (slash == std::string::npos)
                break;
            at = slash + 1;
        }
        return node;
    }

    // Clicks the node at `path`, or the first clickable widget inside it.
    bool click(const std::string& path) {
        // The path may name a row or a group instead of the button itself, since clickable() then
        // looks inside it. Each failure leaves its own reason, so tour.txt tells a missing node
        // from a refused click.
        engine::Node* node = find(path);
        engine::Widget* widget = node ? clickable(node) : nullptr;
        if (widget == nullptr) {
            why_ = "nothing to click at \"" + path + "\"";
            return false;
        }
        if (!engine::TouchDispatcher::getInstance()->clickWidget(widget)) {
            why_ = "\"" + path + "\" did not take the click";
            return false;
        }
        // Two frames run before returning, so the caller's next lookup sees the scene after the
        // app has had time to react.
        wait(kFrame * 2);
        return true;
    }

    // Looks among the main scene's tab buttons instead of searching the node tree, and passes over
    // empty entries. True means that the button was found and clicked, not that its page is up;
    // steps that depend on the page check with expect().
    bool tab(const char* name) {
        for (engine::Button* button : MainScene::getInstance()->getTabButtons()) {
            if (button != nullptr && button->getName() == name) {
                engine::TouchDispatcher::getInstance()->clickWidget(button);
                wait(kFrame * 2);
                return true;
            }
        }
        why_ = std::string("no tab ") + name;
        return false;
    }

    bool expect(const std::string& path) {
        if (find(path) != nullptr)
            return true;
        why_ = "no \"" + path + "\" on screen";
        return false;
    }

    bool type(const std::string& text) {
        // The box being edited comes first. Without one, the first visible edit box of the scene
        // is opened, and getEditingBox is asked again because that tells whether the editing
        // really began.
        engine::EditBox* box = engine::EditBox::getEditingBox();
        if (box == nullptr) {
            if (auto* found = dynamic_cast<engine::EditBox*>(findKind<engine::EditBox>()))
                found->beginEditing();
            box = engine::EditBox::getEditingBox();
        }
        if (box == nullptr) {
            why_ = "no edit box";
            return false;
        }
        // Cleared first, so the new text replaces the old: typing 90 over 120 must not give 12090.
        box->setText("");
        box->typeText(text);
        box->pressReturn();
        wait(kFrame * 2);
        return true;
    }

    // A finger that moves from `from` to `to` in a few frames and lifts.
    void drag(const engine::Vec2& from, const engine::Vec2& to) {
        auto* touches = engine::TouchDispatcher::getInstance();
        constexpr int kSteps = 8;
        // The same touch id 0 runs through began, moved and ended, so the three are one finger.
        touches->touchBegan(0, from);
        for (int i = 1; i <= kSteps; ++i) {
            const float f = static_cast<float>(i) / kSteps;
            touches->touchMoved(
                0, engine::Vec2{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
            // A frame after each move spreads the drag over time. A pull of 400 goes in eight
            // moves of 50, about 0.27 s in all.
            wait(kFrame);
        }
        touches->touchEnded(0, to);
        wait(kFrame * 2);
    }

    DesktopSession& session() { return session_; }
    void fail(const std::string& why) { why_ = why; }
    const std::string& why() const { return why_; }
    void clearWhy() { why_.clear(); }

  private:
    static engine::Node* findBelow(engine::Node* node, const std::string& name) {
        // Depth first: a child is tested, then everything below it, then its next sibling. A
        // hidden node takes its whole subtree out of the search, and the start node itself is not
        // tested.
        for (engine::Node* child : node->getChildren()) {
            if (!child->isVisible())
                continue;
            if (child->getName() == name)
                return child;
            if (engine::Node* found = findBelow(child, name))
                return found;
        }
        return nullptr;
    }

    template <class T>
    engine::Node* findKind(engine::Node* from = nullptr) const {
        // The same walk as findBelow, but by type. It returns a plain Node, so the caller casts
        // once more to use the type.
        engine::Node* node = from ? from : engine::Director::getInstance()->getRunningScene();
        for (engine::Node* child : node->getChildren()) {
            if (!child->isVisible())
                continue;
            if (dynamic_cast<T*>(child) != nullptr)
                return child;
            if (engine::Node* found = findKind<T>(child))
                return found;
        }
        return nullptr;
    }

    static engine::Widget* clickable(engine::Node* node) {
        // Unlike the searches by name and type, this tests the start node too, so a path that
        // names a button directly works. A widget that takes no touches is passed over, but its
        // children are still tried.
        if (auto* widget = dynamic_cast<engine::Widget*>(node);
            widget != nullptr && widget->isTouchEnabled()) {
            return widget;
        }
        for (engine::Node* child : node->getChildren()) {
            if (!child->isVisible())
                continue;
            if (engine::Widget* found = clickable(child))
                return found;
        }
        return nullptr;
    }

    DesktopSession& session_;
    std::string why_;
};

struct Step {
    const char* name;
    // Brings the screen to what the step shows; false (with a reason in the
    // driver) when it could not.
    std::function<bool(TourDriver&)> act;
};

// Closes the dialog on top by its cancel button.
bool closeDialog(TourDriver& t) {
    // The comma runs the wait and then yields true, so the result is that of the click. Without a
    // cancel button it returns false and leaves a reason in the driver, which is why steps that
    // only may have a dialog open call clearWhy() afterwards.
    return t.click("Btn_Cancel") && (t.wait(0.3f), true);
}

// The tag number the tour reads twice (shown as 000004242424).
constexpr std::uint64_t kTourAnimal = 4242424;

// The connected scanner reads the tag `number` now, on the phone's clock.
void readNow(TourDriver& t, int type, std::uint64_t number, unsigned char rawTemperature = 0) {
    // Goes past the ReadTag key, because these steps need a number they know: reading it twice
    // must count as the same animal.
    sim::SimulatedScanner* scanner = t.session().phone().target();
    if (scanner == nullptr)
        return;
    // The record takes a two-digit year, so 2031 is passed as 31.
    const engine::LocalTime now = engine::getLocalTime();
    scanner->readTag(sim::makeTagRecord(
        type, {now.year % 100, now.month, now.day, now.hour, now.minute, now.second}, 0, number,
        rawTemperature));
}

// A finger pulls the scanner list down, as to search again.
void pullDown(TourDriver& t) {
    // y grows upwards here, so the finger starts 300 below the top edge and moves down by lowering
    // y.
    const float top = engine::Director::getInstance()->getWinSize().height - 300;
    t.drag(engine::Vec2{360, top}, engine::Vec2{360, top - 400});
}

// Up to the newest rows when the list offers new ones above.
void toNewestRows(TourDriver& t) {
    // Looked for first, because a click on a missing button would leave a reason in the driver.
    // The wait runs in either case and lets the list settle.
    if (t.find("Btn_NewRows") != nullptr)
        t.click("Btn_NewRows");
    t.wait(0.6f);
}

// The position in this list gives the number in the file name, so a step put in the middle
// renumbers the pictures after it. In the chains below, (t.wait(x), true) fits a pause between two
// checks without changing the result.
std::vector<Step> steps() {
    return {
        {"log-empty", [](TourDriver& t) { return t.expect("Btn_LOG"); }},
        {"log-export-no-data",
         [](TourDriver& t) { return t.click("TOP/Btn_send") && t.expect("WARNNING_action"); }},
        {"scanners-scanning",
         [](TourDriver& t) {
             // The export step before may have left its dialog open. If it did not, that is no
             // failure, so the reason is dropped.
             closeDialog(t);
             t.clearWhy();
             return t.tab("Btn_Reader") && (t.wait(1.0f), t.expect("Btn_Connect"));
         }},
        {"scanners-connected",
         [](TourDriver& t) { return t.click("Btn_Connect") && (t.wait(1.0f), true); }},
        {"memory-downloading",
         [](TourDriver& t) { return t.tab("Btn_Memory") && (t.wait(0.8f), true); }},
        {"memory-downloaded", [](TourDriver& t) { return t.wait(12.0f), true; }},
        {"memory-delete-choice",
         [](TourDriver& t) { return t.click("TOP/Btn_delete") && t.expect("Btn_DeleteAppData"); }},
        {"log-with-rows",
         [](TourDriver& t) {
             // Here the dialog must be there: the step before opened the delete choice, and the
             // tabs are wanted next.
             if (!closeDialog(t))
                 return false;
             // Three reads, spaced so that each can arrive, give the log the rows that this step
             // and the two after it show.
             for (int i = 0; i < 3; ++i) {
                 t.session().press(SessionKey::ReadTag);
                 t.wait(1.2f);
             }
             return t.tab("Btn_LOG") && (t.wait(0.5f), t.expect("Text_digit"));
         }},
        {"log-selection", [](TourDriver& t) { return t.click("TOP/Btn_delete"); }},
        {"log-delete-confirmation",
         [](TourDriver& t) {
             // The log is still in the selection mode of the step before. The same delete button
             // that opened it now asks for confirmation, once something is selected.
             return t.click("btnSelect") && t.click("TOP/Btn_delete") &&
                    t.expect("WARNNING_action");
         }},
        {"low-battery",
         [](TourDriver& t) {
             if (!closeDialog(t))
                 return false;
             t.session().press(SessionKey::LowBattery);
             t.wait(0.5f);
             return t.expect("WARNNING_action");
         }},
        {"memory-full",
         [](TourDriver& t) {
             closeDialog(t);
             t.clearWhy();
             t.session().press(SessionKey::MemoryFull);
             t.wait(0.5f);
             // Kept in a variable, because the second press has to happen whether or not the
             // warning came up.
             const bool shown = t.expect("WANNING_NAME");
             // Room again, or every read after this warns anew.
             t.session().press(SessionKey::MemoryFull);
             return shown;
         }},
        {"settings",
         [](TourDriver& t) {
             closeDialog(t);
             t.clearWhy();
             return t.tab("Btn_Settings") && t.expect("scannerSetting");
         }},
        {"information",
         [](TourDriver& t) { return t.click("scannerSetting") && (t.wait(2.0f), true); }},
        {"switch-off-input",
         [](TourDriver& t) { return t.click("AutoOff") && (t.wait(0.3f), true); }},
        {"switch-off-busy",
         [](TourDriver& t) {
             // The scanner takes a moment to confirm, so the busy indicator shows.
             if (sim::SimulatedScanner* scanner = t.session().phone().target())
                 scanner->failNext(command_code::kSetAutoOffTime, sim::Fault::delayed(2.0f));
             // The reply is held back for 2 s and the picture is taken about 0.3 s after sending,
             // so the app is still busy. The next step's wait of 2.3 s reaches past the delay.
             return t.type("120") && t.click("btnSend") && (t.wait(0.3f), true) &&
                    t.expect("loading_action");
         }},
        // Taken: a short notice with the new value, no dialog.
        {"result-success", [](TourDriver& t) { return t.wait(2.3f), t.expect("toast_notice"); }},
        {"result-failure",
         [](TourDriver& t) {
             // Set before the value is sent, since the fault is meant for the next switch-off
             // command. Its reply never comes.
             if (sim::SimulatedScanner* scanner = t.session().phone().target())
                 scanner->failNext(command_code::kSetAutoOffTime, sim::Fault::dropReply());
             // Back to the information page, wherever the success left us.
             if (t.find("AutoOff") == nullptr &&
                 !(t.tab("Btn_Settings") && t.click("scannerSetting") && (t.wait(1.0f), true)))
                 return false;
             if (!t.click("AutoOff") || !t.type("90") || !t.click("btnSend"))
                 return false;
             // With the reply dropped, the app has to give up by itself; the wait is long enough
             // for its warning to appear.
             t.wait(11.0f);
             return t.expect("WARNNING_action");
         }},
        {"not-connected",
         [](TourDriver& t) {
             closeDialog(t);
             t.clearWhy();
             // Switched off, so it is not connected again at once (a dropped
             // link is: the app reconnects the scanner it used last on sight).
             t.session().press(SessionKey::Power);
             t.wait(1.0f);
             // The result is kept until the scanner has power again, because the later steps need
             // it even if this one fails.
             const bool shown = t.expect("warnningScene");
             t.session().press(SessionKey::Power);
             return shown;
         }},
        {"language",
         [](TourDriver& t) {
             closeDialog(t);
             t.clearWhy();
             return t.tab("Btn_Settings") && t.click("Language") && (t.wait(0.3f), true);
         }},
        {"faq",
         [](TourDriver& t) {
             return t.tab("Btn_Settings") && t.click("FAQ") && (t.wait(0.3f), true);
         }},
        {"keys-overlay",
         [](TourDriver& t) {
             t.session().press(SessionKey::Help);
             return t.session().isHelpShown();
         }},
        {"log-export-choice",
         [](TourDriver& t) {
             // The same key hides the overlay that the step before opened.
             t.session().press(SessionKey::Help);
             return t.tab("Btn_LOG") && t.click("TOP/Btn_send") && t.expect("Btn_ExportXlsx");
         }},
        {"list-import-report",
         [](TourDriver& t) {
             closeDialog(t);
             t.clearWhy();
             // An empty result means that no list was written, and the chain stops before the
             // import.
             const std::string list = writeTourHerdList(t.session());
             return !list.empty() && t.session().importList(list) && (t.wait(0.3f), true) &&
                    t.expect("WARNNING_action");
         }},
        {"list-check",
         [](TourDriver& t) {
             closeDialog(t);
             t.clearWhy();
             return t.tab("Btn_Settings") && t.click("ListCheck") && (t.wait(0.3f), true) &&
                    t.expect("Btn_List");
         }},
        {"log-not-on-list",
         [](TourDriver& t) {
             if (!t.tab("Btn_LOG"))
                 return false;
             for (int i = 0; i < 4; ++i) {
                 t.session().press(SessionKey::ReadTag);
                 t.wait(0.6f);
             }
             return t.expect("Text_visual");
         }},
        {"log-visual-ids",
         [](TourDriver& t) {
             // The check ends on its page; the rows keep the visual IDs.
             return t.tab("Btn_Settings") && t.click("ListCheck") && (t.wait(0.3f), true) &&
                    t.click("Btn_EndCheck") && t.tab("Btn_LOG") && (t.wait(0.5f), true) &&
                    t.expect("Text_visual");
         }},
        {"settings-animal-lists",
         [](TourDriver& t) {
             return t.tab("Btn_Settings") && t.click("AnimalLists") && (t.wait(0.3f), true) &&
                    t.expect("Act_Remove");
         }},
        {"list-remove-confirm",
         [](TourDriver& t) {
             // Only the question: the list stays for the steps after it.
             return t.click("Act_Remove/Btn") && (t.wait(0.2f), true) &&
                    t.expect("WARNNING_action");
         }},
        {"log-new-rows-pill",
         [](TourDriver& t) {
             closeDialog(t);
             t.clearWhy();
             if (!t.tab("Btn_LOG"))
                 return false;
             for (int i = 0; i < 6; ++i) {
                 t.session().press(SessionKey::ReadTag);
                 t.wait(0.6f);
             }
             // Down to the older rows, then two more tags arrive above.
             const float middle = engine::Director::getInstance()->getWinSize().height / 2;
             // The finger moves up by 600, 75 in each of the eight moves, which scrolls the log
             // away from its newest rows. Only then can new reads arrive out of sight and bring up
             // the button.
             t.drag(engine::Vec2{360, middle - 250}, engine::Vec2{360, middle + 350});
             t.wait(0.5f);
             for (int i = 0; i < 2; ++i) {
                 t.session().press(SessionKey::ReadTag);
                 t.wait(0.6f);
             }
             return t.expect("Btn_NewRows");
         }},
        {"settings-log-tools",
         [](TourDriver& t) {
             // Alert on repeats within the day, fever alert on.
             return t.tab("Btn_Settings") && t.click("LogTools") && (t.wait(0.3f), true) &&
                    t.click("Repeat_Alert") && t.click("Window_Day") &&
                    t.click("Fever_Alert/Btn") && (t.wait(0.3f), true);
         }},
        {"log-repeat-alert",
         [](TourDriver& t) {
             if (!t.tab("Btn_LOG"))
                 return false;
             // The step with the button left the log scrolled down, so it goes back up before the
             // reads, and once more after them to have the new rows in the picture.
             toNewestRows(t);
             // One animal read twice: the second read raises the alert.
             for (int i = 0; i < 2; ++i) {
                 // Both reads carry the same number 0.6 s apart, well inside the one-day window
                 // set in the step before.
                 readNow(t, sim::kTypeFdxB, kTourAnimal);
                 t.wait(0.6f);
             }
             toNewestRows(t);
             return t.expect("toast_notice");
         }},
        {"log-repeat-marked",
         [](TourDriver& t) {
             // Gives the notice of the step before time to go, so the picture is about the mark in
             // the row.
             t.wait(3.0f);
             toNewestRows(t);
             return t.expect("Badge_repeat");
         }},
        {"log-fever-read",
         [](TourDriver& t) {
             // The sensor byte 0xFF reads about 51.9 °C.
             readNow(t, sim::kTypeFdxBWithTemperature, kTourAnimal + 17, 0xFF);
             // The number read here, 4242441, differs from the one read twice, so the fever mark
             // does not come with a repeat.
             t.wait(0.6f);
             toNewestRows(t);
             return t.expect("Mark_fever");
         }},
        {"log-filtered",
         [](TourDriver& t) {
             t.wait(3.0f);
             // The digits 4242 occur in both 4242424 and 4242441, the animals read above, so the
             // filter has rows to show.
             return t.click("TOP/Btn_search") && t.click("SearchField") && t.type("4242") &&
                    (t.wait(0.6f), t.expect("Text_digit"));
         }},
        {"log-filter-chips",
         [](TourDriver& t) { return t.click("Chip_Temperature") && (t.wait(0.6f), true); }},
        {"settings-sessions",
         [](TourDriver& t) {
             // The filter closed first, so the log shows whole again.
             if (!t.click("TOP/Btn_search"))
                 return false;
             // Named before it starts (the date and time until a name is typed).
             return t.tab("Btn_Settings") && t.click("Sessions") && (t.wait(0.3f), true) &&
                    t.click("SessionStartName") && t.type("Weighing") &&
                    (t.wait(0.3f), t.expect("Btn_StartSession"));
         }},
        {"log-session-running",
         [](TourDriver& t) {
             // The comma puts the pause before the check, so the end button is looked for 0.3 s
             // after the start. A failed start stops the step before any tag is read.
             if (!t.click("Btn_StartSession") || (t.wait(0.3f), !t.expect("Btn_EndSession")) ||
                 !t.tab("Btn_LOG"))
                 return false;
             for (int i = 0; i < 2; ++i) {
                 // The numbers are 4242524 and 4242525: two new animals, so the repeat alert stays
                 // quiet during the session.
                 readNow(t, sim::kTypeFdxB, kTourAnimal + 100 + static_cast<std::uint64_t>(i));
                 t.wait(1.0f);
             }
             return t.wait(3.0f), t.expect("Label_LogCounts");
         }},
        {"settings-sessions-list",
         [](TourDriver& t) {
             return t.tab("Btn_Settings") && t.click("Sessions") && (t.wait(0.3f), true) &&
                    t.click("Btn_EndSession") && (t.wait(0.3f), t.expect("Act_Rename"));
         }},
        {"scanners-disconnected-toast",
         [](TourDriver& t) {
             // Disconnected on purpose: a short notice, no warning.
             return t.tab("Btn_Reader") && t.click("Btn_Connect") && (t.wait(0.5f), true) &&
                    t.expect("toast_notice");
         }},
        {"scanners-connecting",
         [](TourDriver& t) {
             t.wait(3.0f);
             // click() lets only two frames pass, about 0.07 s. That is less than the radio's link
             // delay of 0.3 s, so the connection is still being made when the picture is taken.
             return t.click("ReaderBoard") && t.expect("img_Connecting");
         }},
        {"memory-erasing",
         [](TourDriver& t) {
             // The scanner just connected downloads anew; then its memory goes.
             t.wait(2.0f);
             if (!t.tab("Btn_Memory"))
                 return false;
             // Leaves time for the download to finish before the memory is erased.
             t.wait(14.0f);
             if (sim::SimulatedScanner* scanner = t.session().phone().target()) {
                 // Eight steps of 0.5 s stretch the erasing to about 4 s. The picture after 1.6 s
                 // falls in the middle, and the 3 s wait of the next step reaches past the end.
                 scanner->setEraseSteps(8);
                 scanner->setEraseStepInterval(0.5f);
             }
             if (!t.click("TOP/Btn_delete") || !t.click("Btn_DeleteAll"))
                 return false;
             t.wait(1.6f);
             return t.expect("loading_action") && t.expect("Bar_Progress");
         }},
        {"memory-empty",
         [](TourDriver& t) {
             t.wait(3.0f);
             closeDialog(t);
             t.clearWhy();
             return t.expect("Label_MemoryEmpty");
         }},
        {"log-export-saved",
         [](TourDriver& t) {
             return t.tab("Btn_LOG") && t.click("TOP/Btn_send") && t.click("Btn_ExportCsv") &&
                    (t.wait(0.3f), t.expect("toast_notice"));
         }},
        {"scanners-searching",
         [](TourDriver& t) {
             t.wait(3.0f);
             // Disconnected first: a search shows every scanner nearby.
             if (!t.tab("Btn_Reader") || !t.click("Btn_Connect"))
                 return false;
             t.wait(3.0f);
             pullDown(t);
             return t.expect("Label_PullToRefresh");
         }},
        {"scanners-none-found",
         [](TourDriver& t) {
             // Lets the search of the step before run out first, so its finds are not taken for
             // those of the search started below.
             t.wait(11.0f);
             for (const auto& scanner : t.session().phone().radio().scanners())
                 scanner->powerOff();
             pullDown(t);
             t.wait(11.0f);
             // Uses find() and not expect(), because here the missing row is the success. It is
             // read before the scanners get power again, which happens either way so that they are
             // back after this step.
             const bool none = t.find("ReaderBoard") == nullptr;
             for (const auto& scanner : t.session().phone().radio().scanners())
                 scanner->powerOn();
             // find() leaves no reason of its own, so one is given for tour.txt.
             if (!none)
                 t.fail("a scanner row is still shown");
             return none;
         }},
        {"list-check-session",
         [](TourDriver& t) {
             // The sessions the tour made, checked against its herd list.
             return t.tab("Btn_Settings") && t.click("ListCheck") && (t.wait(0.3f), true) &&
                    t.click("Btn_RangeSession") && (t.wait(0.3f), t.expect("Btn_Session"));
         }},
    };
}

std::string fileOf(std::size_t index, const char* name) {
    char number[8];
    // Numbers start at 1 and have at least two digits, so index 0 with "log-empty" gives
    // 01-log-empty.png and the files sort in tour order up to 99.
    std::snprintf(number, sizeof number, "%02zu-", index + 1);
    return std::string(number) + name + ".png";
}

}  // namespace

std::vector<std::string> tourStepFiles() {
    std::vector<std::string> files;
    // Builds the steps only for their names; no action runs, so neither a session nor a window is
    // needed.
    const std::vector<Step> all = steps();
    for (std::size_t i = 0; i < all.size(); ++i)
        files.push_back(fileOf(i, all[i].name));
    return files;
}

bool runTour(const Options& options, const std::vector<std::string>& resourcePaths) {
    const fs::path dir(options.screenshotDir);
    std::error_code error;
    // With an error code this does not throw. What counts is the question after it, so a folder
    // that was there before is fine.
    fs::create_directories(dir, error);
    if (!fs::is_directory(dir)) {
        engine::log::error("cannot make the folder %s", dir.c_str());
        return false;
    }
    // A scratch data directory, so the tour never touches a real tag log.
    std::string scratch;
    // A copy, because the data directory may be filled in below while the caller's options stay as
    // they are.
    Options tourOptions = options;
    if (tourOptions.dataDir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "vantrel-tour-XXXXXX").string();
        // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
        // That is why it needs a string it can write to.
        if (mkdtemp(pattern.data()) == nullptr) {
            engine::log::error("cannot make a scratch data directory");
            return false;
        }
        scratch = pattern;
        tourOptions.dataDir = scratch;
    }

    SdlHost host;
    HostOptions offscreen;
    offscreen.offscreen = true;
    // A width of zero or less means that no size was asked for, and the picture is 720 by 1280.
    offscreen.size = options.width > 0 ? engine::Size{static_cast<float>(options.width),
                                                      static_cast<float>(options.height)}
                                       : kTourFrame;
    if (!host.open(offscreen))
        return false;
    // Frames are drawn only when a picture is taken: the tour runs minutes
    // of the app's time in seconds.
    engine::Director::getInstance()->setRenderer(nullptr);

    // Goes false only when the session cannot start. Skipped steps are reported but leave the
    // result true.
    bool ok = true;
    {
        // The block ends the session before the host closes and the scratch directory is deleted,
        // so the app is gone before the things it uses.
        DesktopSession::Settings settings;
        settings.options = tourOptions;
        settings.framePixels = host.frameSize();
        settings.resourcePaths = resourcePaths;
        settings.shareDirectory = (dir / "shared").string();
        settings.tell = [](const std::string& line) { std::printf("  %s\n", line.c_str()); };
        DesktopSession session(settings);
        if (!session.start()) {
            ok = false;
        } else {
            TourDriver driver(session);
            driver.wait(1.5f);  // the pages made one second after start
            // Gets one line for each step: the file name, followed by the reason if it was
            // skipped.
            std::ofstream list(dir / "tour.txt");
            const std::vector<Step> all = steps();
            int skipped = 0;
            for (std::size_t i = 0; i < all.size(); ++i) {
                const std::string file = fileOf(i, all[i].name);
                // Without this, a reason left by an earlier step could be printed for this one.
                driver.clearWhy();
                const bool done = all[i].act(driver);
                // A step that failed gets no picture, since the screen would not show what the
                // file name says.
                if (done && host.saveScreenshot((dir / file).string())) {
                    std::printf("%s\n", file.c_str());
                    list << file << "\n";
                } else {
                    ++skipped;
                    // An empty reason is what a step leaves when it succeeded but its picture
                    // could not be saved.
                    const std::string why = driver.why().empty() ? "not written" : driver.why();
                    std::printf("%s skipped: %s\n", file.c_str(), why.c_str());
                    list << file << " skipped: " << why << "\n";
                }
            }
            std::printf("%zu pictures in %s", all.size() - static_cast<std::size_t>(skipped),
                        dir.c_str());
            if (skipped > 0)
                std::printf(", %d steps skipped (see tour.txt)", skipped);
            std::printf("\n");
        }
    }
    host.close();
    // Only a folder made here is deleted; a data directory named in the options is kept with what
    // the tour wrote.
    if (!scratch.empty())
        fs::remove_all(scratch, error);
    return ok;
}

}  // namespace desktop
