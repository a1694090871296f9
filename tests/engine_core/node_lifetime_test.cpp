/*
 * Checks the life of nodes: reference counts and the autorelease pool, entering and leaving a
 * running tree, the order of children, and what detaching does to timers, updates and actions.
 * Probe nodes write what happens to them into the fixture's log, while the tests move time on with
 * the director's tick and advance. A running scene is set up before each fixture test and dropped
 * after it. Two tests outside the fixture cover the default design size and adding a node that
 * already has a parent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace {

using engine::Director;
using engine::Node;

// Records enter/exit/destruction so the tests can see lifetimes.
class ProbeNode : public Node {
  public:
    // The log is borrowed and is written to even from the destructor, so it must outlive the node.
    explicit ProbeNode(std::vector<std::string>* log, std::string label)
        : log_(log), label_(std::move(label)) {}
    ~ProbeNode() override { log_->push_back("~" + label_); }
    // Logs before the base call, which enters the children, so a parent comes before its children
    // in the log. onExit logs after its base call, so there the children come first.
    void onEnter() override {
        log_->push_back("enter " + label_);
        Node::onEnter();
    }
    void onExit() override {
        Node::onExit();
        log_->push_back("exit " + label_);
    }
    static ProbeNode* create(std::vector<std::string>* log, const std::string& label) {
        return engine::createAutoreleased<ProbeNode>(log, label);
    }

  private:
    std::vector<std::string>* log_;
    std::string label_;
};

// Counts the frames it has been stepped; never finishes on its own.
class CountingAction : public engine::Action {
  public:
    // Since isDone stays false, the action can end only by being stopped from outside, which is
    // what the clean-up tests rely on.
    void step(float) override { ++steps; }
    bool isDone() const override { return false; }
    int steps = 0;
};

class NodeLifetimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene_ = engine::Scene::create();
        Director::getInstance()->runWithScene(scene_);
        Director::getInstance()->tick(0);
    }
    // Dropping the scene and ticking drains the pool while log_ still exists. Probe nodes
    // destroyed later than the fixture would write into a dead vector.
    void TearDown() override {
        Director::getInstance()->runWithScene(nullptr);
        Director::getInstance()->tick(0);
    }
    engine::Scene* scene_ = nullptr;
    std::vector<std::string> log_;
};

TEST_F(NodeLifetimeTest, DetachedPageNobodyHoldsIsDestroyedWhileARetainedOneSurvives) {
    auto* page = ProbeNode::create(&log_, "page");
    auto* singleton = ProbeNode::create(&log_, "singleton");
    singleton->retain();  // the singleton's own reference
    scene_->addChild(page);
    scene_->addChild(singleton);
    // This tick drains the pool, which leaves the scene as the page's one owner. Removing the page
    // therefore destroys it at once, and "~page" comes before "exit singleton" in the log.
    Director::getInstance()->tick(0);

    page->removeFromParent();
    singleton->removeFromParent();
    Director::getInstance()->tick(0);

    EXPECT_EQ(log_, (std::vector<std::string>{"enter page", "enter singleton", "exit page", "~page",
                                              "exit singleton"}));
    // The pool's reference and the scene's are both gone, so the one left comes from the retain
    // above, and giving it up destroys the node.
    EXPECT_EQ(singleton->getReferenceCount(), 1u);
    singleton->release();
    EXPECT_EQ(log_.back(), "~singleton");
}

TEST_F(NodeLifetimeTest, UnattachedNodeLivesUntilThePoolDrains) {
    ProbeNode::create(&log_, "temp");
    // An empty log shows that the node is still alive although nothing was done to keep it: the
    // pool holds it until the next tick.
    EXPECT_TRUE(log_.empty());
    Director::getInstance()->tick(1.0f / 30);
    EXPECT_EQ(log_, std::vector<std::string>{"~temp"});
}

TEST_F(NodeLifetimeTest, ChildrenSortByZThenArrivalAndAreFoundByName) {
    struct Case {
        const char* name;
        int z;
    };
    // Sorted by z, a and d share 0, b and c share 1 and top has 3. Within a shared z the order of
    // adding decides, so b stays ahead of c.
    const Case cases[] = {{"b", 1}, {"a", 0}, {"c", 1}, {"top", 3}, {"d", 0}};
    for (const Case& c : cases) {
        scene_->addChild(Node::create(), c.z, c.name);
    }
    std::vector<std::string> order;
    for (Node* child : scene_->getChildren())
        order.push_back(child->getName());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "d", "b", "c", "top"}));

    // Moving a from 0 to 2 puts it behind b and c, which have 1, and ahead of top, which has 3.
    scene_->getChildByName("a")->setLocalZOrder(2);
    order.clear();
    for (Node* child : scene_->getChildren())
        order.push_back(child->getName());
    EXPECT_EQ(order, (std::vector<std::string>{"d", "b", "c", "a", "top"}));

    EXPECT_EQ(scene_->getChildByName("missing"), nullptr);
    scene_->removeChildByName("c");
    EXPECT_EQ(scene_->getChildByName("c"), nullptr);
    EXPECT_EQ(scene_->getChildrenCount(), 4u);
}

TEST_F(NodeLifetimeTest, AttachRunsEnterDownTheSubtreeAndDetachRunsExit) {
    auto* parent = ProbeNode::create(&log_, "parent");
    parent->addChild(ProbeNode::create(&log_, "child"));
    EXPECT_TRUE(log_.empty()) << "nothing enters before it joins a running tree";
    scene_->addChild(parent);
    EXPECT_TRUE(parent->getChildren()[0]->isRunning());
    parent->retain();
    // Only the link to the scene is cut. The child stays attached to its parent, which is why it
    // can still be reached below and seen to have stopped running.
    parent->removeFromParentAndCleanup(false);
    EXPECT_FALSE(parent->getChildren()[0]->isRunning());
    EXPECT_EQ(log_, (std::vector<std::string>{"enter parent", "enter child", "exit child",
                                              "exit parent"}));
    parent->release();
}

TEST_F(NodeLifetimeTest, CleanupStopsTimersUpdatesAndActionsOfTheWholeSubtree) {
    Node* page = Node::create();
    Node* row = Node::create();
    page->addChild(row);
    scene_->addChild(page);
    int fired = 0;
    int updated = 0;
    row->scheduleOnce([&](float) { ++fired; }, 1.0f, "row timer");
    page->schedule([&](float) { ++fired; }, 0.5f, engine::Scheduler::kRepeatForever, 0, "tick");
    Director::getInstance()->getScheduler()->scheduleUpdate(row, [&](float) { ++updated; });
    auto* action = new CountingAction();
    row->runAction(action);
    // The new expression left one reference with the test. Giving it up leaves the action to
    // whatever runs it, so stopping the action can also free it.
    action->release();

    // Keeps the page, and the row below it, alive after removal. The zero counts then come from
    // the clean-up and not from the nodes being destroyed.
    page->retain();
    page->removeFromParent();  // with clean-up
    // Long enough for the row's timer at 1.0 and several runs of the page's timer at 0.5, had any
    // been left.
    Director::getInstance()->advance(3.0f);

    EXPECT_EQ(fired, 0);
    EXPECT_EQ(updated, 0);
    EXPECT_EQ(row->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(row->isScheduled("row timer"));
    page->release();
}

TEST_F(NodeLifetimeTest, DetachWithoutCleanupKeepsTimers) {
    Node* page = Node::create();
    page->retain();
    scene_->addChild(page);
    int fired = 0;
    page->scheduleOnce([&](float) { ++fired; }, 1.0f, "keep");
    // Without clean-up the timer keeps counting although the page is in no tree. It is due at 1.0
    // and the 1.5 seconds that follow reach it once. The retain above keeps the page from being
    // destroyed first, which would take the timer with it.
    page->removeFromParentAndCleanup(false);
    Director::getInstance()->advance(1.5f);
    EXPECT_EQ(fired, 1);
    page->release();
}

TEST_F(NodeLifetimeTest, DestroyedNodeLeavesNoTimerOrActionBehind) {
    int fired = 0;
    {
        // The braces end only the scope of the pointers. The node itself lives on in the pool
        // until the tick below.
        Node* node = Node::create();
        node->scheduleOnce([&](float) { ++fired; }, 0.1f, "late");
        auto* action = new CountingAction();
        node->runAction(action);
        action->release();
    }
    Director::getInstance()->advance(1.0f);  // the pool frees the node in the first tick
    EXPECT_EQ(fired, 0);
}

TEST(DirectorTest, DesignSizeFollowsTheFrameAspectRatio) {
    auto* director = Director::getInstance();
    const engine::Size saved = director->getFrameSize();
    // At 720 wide the height is 720 * 2400 / 1080 = 1600, and 1080 / 720 gives the scale of 1.5.
    director->setFrameSize({1080, 2400});
    EXPECT_FLOAT_EQ(director->getWinSize().width, 720);
    EXPECT_FLOAT_EQ(director->getWinSize().height, 1600);
    EXPECT_FLOAT_EQ(director->getContentScale(), 1.5f);
    // There is no fixture here to put the frame size back. The checks above are EXPECT and not
    // ASSERT, so a failed one still gets as far as this line.
    director->setFrameSize(saved);
}

}  // namespace

namespace {

// GoogleTest runs suites whose names end in DeathTest ahead of the others.
TEST(NodeParentDeathTest, AddingANodeThatAlreadyHasAParentAssertsInDebugBuilds) {
    // In this style the child process starts the test program afresh and runs just this test,
    // instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A debug build runs the block in a child process and expects it to die with the message. With
    // NDEBUG the block runs in this very process, so it checks the outcome itself and has to drain
    // the pool of its own nodes.
    EXPECT_DEBUG_DEATH(
        {
            Node* first = Node::create();
            Node* second = Node::create();
            Node* child = Node::create();
            first->addChild(child);
            second->addChild(child);
            // Release builds ignore the second add: the child stays where it was.
            if (child->getParent() != first || second->getChildrenCount() != 0) {
                std::abort();
            }
            engine::AutoreleasePool::getInstance().drain();
        },
        "already has a parent");
}

}  // namespace
