/*
 * Shows the stored sessions as a scroll list: one control row to start or end a session, then a
 * row per session. The session store holds the truth and the rows are throwaway views of it. A
 * button writes to the store, and on success changed() tells the log's field tools and has
 * showSessions() build every row again. Buttons carry a session id and look the session up when
 * tapped. The two name fields live inside those rows, so their pointers must be cleared whenever
 * the rows go.
 */
#include "pages/settings/sessions_layer.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/main_scene.h"
#include "engine/file_utils.h"
#include "engine/layout/layout_loader.h"
#include "engine/ref.h"
#include "engine/string_format.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "pages/log/log_field_tools.h"
#include "pages/log/log_layer.h"
#include "pages/log/log_texts.h"
#include "pages/log/read_time.h"
#include "pages/log/session_store.h"
#include "pages/log/shown_rows_export.h"
#include "pages/memory/share_file.h"
#include "pages/result_dialogs.h"
#include "pages/save_notice.h"
#include "text/language_csv_reader.h"
#include "views/items_node.h"
#include "views/my_scroll_view.h"
#include "views/row_items.h"

namespace {

constexpr float kListMargin = 10.0f;
constexpr float kStartFieldWidth = 304.0f;
constexpr float kStartFieldHeight = 96.0f;

// Outlined: on the white rows a filled field would not look like one.
engine::EditBox* newNameField(const engine::Size& size) {
    auto* background = engine::ImageView::create();
    background->setImage("images/btn_outline.png");
    background->setNineSlice(true);
    background->setCapInsets({20, 20, 20, 20});
    engine::EditBox* field = engine::EditBox::create(size, background);
    // A field that could not be created is passed on as null, so each caller checks for it.
    if (field != nullptr) {
        field->setFontSize(28);
        field->setFontColor({51, 51, 51, 255});
        field->setMaxLength(static_cast<int>(session_store::kMaxNameBytes));
        field->setReturnType(engine::EditBox::ReturnType::Done);
    }
    return field;
}

// Spaces alone name nothing.
bool blank(const std::string& text) {
    // An empty text is blank too, since the search finds nothing there either. A tab is not a
    // space and counts as a name.
    return text.find_first_not_of(' ') == std::string::npos;
}

// A layout without a label of this name is left as it is, so a row can lack a text without harm.
void setText(engine::Node* row, const char* name, const std::string& text) {
    if (auto* label = row->childNamed<engine::Text>(name)) {
        label->setString(text);
    }
}

void onAction(engine::Node* row, const char* name, std::function<void()> action) {
    if (auto* button = row->childNamed<ItemsNode>(name)) {
        // A TurnBtn needs its own set-up before it gets its action; other item nodes take the
        // action directly.
        if (auto* turn = dynamic_cast<TurnBtn*>(button)) {
            turn->initCsbNode();
        }
        button->setBtnBack([action = std::move(action)](engine::Node* /*sender*/) { action(); });
    }
}

// "05-17 08:12 – 10:40", the end "since" while it runs.
std::string spanText(const LogSession& session) {
    // The default name starts with year, month and day, ten characters, then a space and the time.
    // Dropping five characters removes the year and its dash: "2024-05-17 08:12" becomes "05-17
    // 08:12".
    const std::string from = session_store::defaultName(session.start).substr(5);
    if (session.isRunning()) {
        return log_texts::withValues(log_texts::text("Session_Since"), {from});
    }
    std::string to = session_store::defaultName(session.end);
    // Whole dates are compared, year included. An end on the same day shows the time alone,
    // "10:40"; one on the next day keeps its date, "05-18 10:40". Both cuts rely on the fixed
    // width of the default name, as substr throws when it starts past the end.
    to = to.substr(0, 10) == session_store::defaultName(session.start).substr(0, 10) ? to.substr(11)
                                                                                     : to.substr(5);
    return from + " \u2013 " + to;
}

std::string countsText(const LogSession& session) {
    LOGLayer* log = LOGLayer::getInstance();
    // Without field tools both counts are 0. The bounds are the two that exportSession() filters
    // by, so a row's figures and its export cover the same span.
    const LogFieldTools::Counts counts =
        log->getFieldTools() != nullptr
            ? log->getFieldTools()->countsIn(session.start, session.until())
            : LogFieldTools::Counts{};
    return log_texts::withValues(log_texts::text("Session_Counts"),
                                 {std::to_string(counts.animals), std::to_string(counts.reads)});
}

}  // namespace

SessionsLayer::~SessionsLayer() {
    // The node tree below this page still exists while this body runs. A field that kept its
    // delegate could call a page that is already gone.
    for (engine::EditBox* field : {nameField_, startName_}) {
        if (field != nullptr) {
            field->setDelegate(nullptr);
        }
    }
}

engine::ScrollView* SessionsLayer::list() const {
    return childNamed<engine::ScrollView>("ScrollView_1");
}

void SessionsLayer::initCsbNode() {
    RFLayer::initCsbNode();
    if (engine::ScrollView* rows = list()) {
        MyScrollView::resetSize(rows);
    }
    showSessions();
}

void SessionsLayer::showSessions() {
    engine::ScrollView* rows = list();
    if (rows == nullptr) {
        return;
    }
    // The loop goes over the addresses of the members, so that the members themselves become null
    // and not copies of them. This comes before removeAllChildren(), which takes away the rows
    // that own the fields and would leave both pointers dangling.
    for (engine::EditBox** field : {&nameField_, &startName_}) {
        if (*field != nullptr) {
            (*field)->setDelegate(nullptr);
            *field = nullptr;
        }
    }
    // With 0 here, a finishRename() still waiting from before the rebuild returns without doing
    // anything.
    renaming_ = 0;
    rows->removeAllChildren();
    auto* loader = engine::LayoutLoader::getInstance();

    // Read once, so that the state text, the detail and the buttons of the control row agree.
    const std::optional<LogSession> running = session_store::running();
    if (engine::Node* control = loader->createNode(kControlRow)) {
        control->setName("SessionControl");
        setText(control, "Text_SessionState",
                running ? log_texts::withValues(log_texts::text("Session_Running"), {running->name})
                        : log_texts::text("Session_None"));
        setText(control, "Text_SessionDetail",
                running ? spanText(*running) + " \u00b7 " + countsText(*running)
                        : log_texts::text("Session_NoneDetail"));
        onAction(control, "Btn_StartSession", [this] { onStartPressed(); });
        onAction(control, "Btn_EndSession", [this] { endSession(); });
        // With no session running the name field is shown at once. With one running it appears
        // only after the first tap on start, and until then the end button is visible.
        const bool naming = !running || namingNext_;
        if (engine::Node* end = control->getChildByName("Btn_EndSession")) {
            end->setVisible(!naming);
            if (naming) {
                // The start button takes the end button's place, the name
                // field its own.
                if (engine::Node* start = control->getChildByName("Btn_StartSession")) {
                    // Kept before the start button moves, because the field goes to the place it
                    // leaves.
                    const engine::Vec2 own = start->getPosition();
                    start->setPosition(end->getPosition());
                    addStartNameField(control);
                    if (startName_ != nullptr) {
                        // The field is anchored at its left edge, so half its width is taken off
                        // to centre it on the old button position: at x = 400 it reaches from 248
                        // to 552.
                        startName_->setPosition(own.x - kStartFieldWidth / 2, own.y);
                    }
                }
            }
        }
        rows->addChild(control);
    }
    std::vector<LogSession> sessions = session_store::all();
    // Walked from the back, which puts the newest session at the top.
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
        engine::Node* row = loader->createNode(kSessionRow);
        if (row == nullptr) {
            continue;
        }
        // A copy for the callbacks below, which outlive the sessions vector.
        const std::uint32_t id = it->id;
        row->setName("Session_" + std::to_string(id));
        row->setTag(static_cast<int>(id));
        setText(row, "Text_SessionName", it->name);
        setText(row, "Text_SessionSpan", spanText(*it));
        setText(row, "Text_SessionCounts", countsText(*it));
        onAction(row, "Act_Show", [this, id] { showInLog(id); });
        onAction(row, "Act_Export", [this, id] { exportSession(id); });
        // The row can be captured as a plain pointer because the button sits inside it and goes
        // when the row goes.
        onAction(row, "Act_Rename", [this, id, row] { beginRename(id, row); });
        onAction(row, "Act_Delete", [this, id] { deleteSession(id); });
        rows->addChild(row);
    }
    // These three calls work on the filled list, so they stay behind the last addChild().
    LanguageCsvReader::getInstance()->resetLanguageInsert(rows);
    MyScrollView::setAllSwallowTouches(rows, false);
    MyScrollView::resetPosWithItemHeight(rows, kRowHeight, kListMargin);
}

void SessionsLayer::changed() {
    // Told before the rebuild, since countsText() asks the same object for its figures. After
    // changed() any pointer to a row or a name field from before is dead.
    if (LogFieldTools* tools = LOGLayer::getInstance()->getFieldTools()) {
        tools->sessionsChanged();
    }
    showSessions();
}

void SessionsLayer::addStartNameField(engine::Node* control) {
    startName_ = newNameField({kStartFieldWidth, kStartFieldHeight});
    if (startName_ == nullptr) {
        return;
    }
    startName_->setName("SessionStartName");
    startName_->setAnchorPoint({0, 0.5f});
    // The date and time stand in the field until a name is typed: typing
    // replaces them, and left empty the session is named by its start.
    startDefault_ = session_store::defaultName(session_store::now());
    startName_->setPlaceHolder(startDefault_);
    startName_->setText("");
    // Ending an edit here stores nothing: editBoxEditingDidEnd() reacts to the rename field alone,
    // and this text is read when start is tapped.
    startName_->setDelegate(this);
    control->addChild(startName_, 2);
}

void SessionsLayer::onStartPressed() {
    // During a session the first tap asks for the next one's name.
    if (session_store::running() && !namingNext_) {
        // Set before the rebuild, which creates the field because of it. Editing can begin only
        // afterwards, on the new startName_. The second tap finds the flag set and starts the
        // session.
        namingNext_ = true;
        showSessions();
        if (startName_ != nullptr) {
            startName_->beginEditing();
        }
        return;
    }
    startSession();
}

// Returns an empty name for "use the start time". If the page was built at 08:12 and start is
// tapped at 08:30 with the field untouched, the session is not given the stale 08:12.
std::string SessionsLayer::nameToStart() const {
    if (startName_ == nullptr) {
        return {};
    }
    const std::string typed = startName_->getText();
    // Left as it was given, the name is the moment the session starts.
    if (typed == startDefault_ || blank(typed)) {
        return {};
    }
    return typed;
}

void SessionsLayer::startSession() {
    // Read while the field still exists; changed() below removes it with its row.
    const std::string name = nameToStart();
    if (startName_ != nullptr && startName_->isEditing()) {
        startName_->endEditing();
    }
    // Cleared before changed() rebuilds the rows. Otherwise the new session would run with its end
    // button hidden behind another name field.
    namingNext_ = false;
    if (!session_store::start(name, session_store::now())) {
        result_dialogs::showFailure();
        return;
    }
    changed();
}

void SessionsLayer::endSession() {
    if (!session_store::end(session_store::now())) {
        result_dialogs::showFailure();
        return;
    }
    changed();
}

void SessionsLayer::beginRename(std::uint32_t id, engine::Node* row) {
    const std::optional<LogSession> session = session_store::byId(id);
    engine::Node* name = row->getChildByName("Text_SessionName");
    if (!session || name == nullptr) {
        return;
    }
    // One field serves all rows and moves to the one being renamed. It is created anew after each
    // rebuild, which sets the pointer to null.
    if (nameField_ == nullptr) {
        nameField_ = newNameField({656, 96});
        if (nameField_ == nullptr) {
            return;
        }
        nameField_->setName("SessionNameField");
        nameField_->setDelegate(this);
    }
    // Held while it moves from another row: its row was its only owner.
    const engine::RefPtr<engine::EditBox> field(nameField_);
    // A node can have only one parent, so it leaves the old row before it joins the new one.
    if (field->getParent() != nullptr) {
        field->removeFromParent();
    }
    field->setAnchorPoint({0, 0.5f});
    field->setPosition(name->getPosition().x, name->getPosition().y);
    row->addChild(field.get(), 2);
    // Filled from the store and not from the label. The text and the id are both in place before
    // editing begins, because the end of editing leads to finishRename().
    nameField_->setText(session->name);
    renaming_ = id;
    nameField_->beginEditing();
}

void SessionsLayer::finishRename() {
    // An id of 0 means that no rename is under way, for instance because the rows were rebuilt in
    // the meantime.
    if (renaming_ == 0 || nameField_ == nullptr) {
        return;
    }
    const std::uint32_t id = renaming_;
    renaming_ = 0;
    // Read before changed(), which removes the field. That call also follows a failed rename, so
    // the row goes back to the stored name.
    const std::string name = nameField_->getText();
    // An empty name keeps the old one.
    if (!name.empty() && !session_store::rename(id, name)) {
        result_dialogs::showFailure();
    }
    changed();
}

void SessionsLayer::editBoxReturn(engine::EditBox* box) {
    // The return key only ends the editing. The rename itself hangs on the end of editing, so
    // leaving the field in another way stores the name too.
    if (box != nullptr && box->isEditing()) {
        box->endEditing();
    }
}

void SessionsLayer::editBoxEditingDidEnd(engine::EditBox* box) {
    if (box == nullptr || box != nameField_) {
        return;
    }
    // Rebuilding the rows takes the box away: after this call returns.
    scheduleOnce([this](float /*dt*/) { finishRename(); }, 0, "session_rename");
}

void SessionsLayer::exportSession(std::uint32_t id) {
    const std::optional<LogSession> session = session_store::byId(id);
    LOGLayer* log = LOGLayer::getInstance();
    if (!session || log->getFieldTools() == nullptr) {
        return;
    }
    // Every read of the session, whatever the log page shows meanwhile.
    log->finishLoading();
    std::vector<TagData> tags;
    for (const TagItem& row : log->getList()->getTagItems()) {
        const std::int64_t at = read_time::secondsOf(row.tag);
        // The start belongs to the session and the end does not: from 500 until 600, reads at 500
        // and 599 are exported and one at 600 is not. Sessions that follow each other directly
        // therefore share no read.
        if (at >= session->start && at < session->until()) {
            tags.push_back(row.tag);
        }
    }
    shown_rows_export::offer(std::move(tags), session->name);
}

void SessionsLayer::showInLog(std::uint32_t id) {
    const std::optional<LogSession> session = session_store::byId(id);
    LOGLayer* log = LOGLayer::getInstance();
    // Checked before the tab changes, so that a session no longer stored leaves the user on this
    // page.
    if (!session || log->getFieldTools() == nullptr) {
        return;
    }
    MainScene* scene = MainScene::getInstance();
    for (engine::Button* tab : scene->getTabButtons()) {
        if (tab != nullptr && tab->getName() == "Btn_LOG") {
            scene->btnClick(tab);
        }
    }
    log->getFieldTools()->showSession(*session);
}

void SessionsLayer::deleteSession(std::uint32_t id) {
    // Only a successful removal rebuilds the list; after a failure the rows stay as they are.
    if (!session_store::remove(id)) {
        result_dialogs::showFailure();
        return;
    }
    changed();
}
