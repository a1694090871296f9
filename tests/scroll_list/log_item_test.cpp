/*
 * Checks how a LOGItem turns a TagData into visible labels, and how its selection works alone and
 * inside a MyScrollView. Most tests create a row from the layout, fill it with initTagDatas() and
 * read its named children back. The list test adds tags through the list instead, which drops and
 * remakes row nodes as it scrolls, so the selection has to live with the list's row and not with
 * the node. Nodes are looked up by name, so the names here must match the layout's.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/node.h"
#include "engine/render/text_layout.h"
#include "engine/touch.h"
#include "engine/types.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "support/list_fixture.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;

class LOGItemTest : public scroll_list_test::ListTest {
  protected:
    // A missing node is recorded as a failure and null is returned, which text() turns into
    // "<missing>" and shown() into false.
    static const Node* child(const Node* parent, const char* name) {
        const Node* node = parent->getChildByName(name);
        EXPECT_NE(node, nullptr) << name;
        return node;
    }
    static std::string text(const Node* parent, const char* name) {
        // The cast also gives null for a node that is not a Text, so a wrong node type reads as
        // missing too.
        const auto* label = dynamic_cast<const engine::Text*>(child(parent, name));
        return label ? label->getString() : "<missing>";
    }
    static bool shown(const Node* parent, const char* name) {
        const Node* node = child(parent, name);
        return node && node->isVisible();
    }
    static engine::Button* selectBox(const Node* row) {
        return row->childNamed<engine::Button>("btnSelect");
    }
};

TEST_F(LOGItemTest, LayoutHasEveryNodeTheRowFills) {
    LOGItem* row = LOGItem::createLOGItem();
    ASSERT_NE(row, nullptr);
    for (const char* name :
         {"bg", "bg_select", "btnSelect", "Text_count", "Text_type", "Text_digit", "Text_gps",
          "Text_date", "Text_time", "Text_number", "Node", "img_gps"}) {
        EXPECT_NE(row->getChildByName(name), nullptr) << name;
    }
    // The two temperature labels sit one level down, inside the child called "Node", so they are
    // looked up there.
    const Node* temperature = child(row, "Node");
    ASSERT_NE(temperature, nullptr);
    EXPECT_NE(temperature->getChildByName("Text_temperture"), nullptr);
    EXPECT_NE(temperature->getChildByName("Text_temperture_type"), nullptr);
    // The node's own size and the static getSize() must agree; the list test passes the same 720
    // by 212 for its rows.
    EXPECT_EQ(row->getContentSize(), (Size{720, 212}));
    EXPECT_EQ(LOGItem::getSize(), (Size{720, 212}));
    EXPECT_NE(selectBox(row), nullptr);
}

// What a row shows for a tag.
TEST_F(LOGItemTest, RowShowsTheTag) {
    struct Case {
        const char* name;
        TagData tag;
        bool showPosition;
        const char* type;
        const char* digits;
        const char* gps;          // "" when hidden
        const char* temperature;  // "" when hidden
        const char* unit;
        const char* record;  // "" when hidden
    };
    // Position and temperature are filled in whatever the type, so a label hidden in a case is
    // hidden by the row's rules and not for want of data.
    auto tag = [](int type, int recordNumber, int length) {
        TagData t;
        t.tagType = type;
        t.rowNumber = 42;
        t.recordNumber = recordNumber;
        t.year = 24;
        t.month = 3;
        t.day = 9;
        t.hour = 7;
        t.minute = 5;
        t.second = 0;
        t.numberLength = length;
        for (int i = 0; i < 8; ++i) {
            // Bytes 0x11, 0x22 and on to 0x88, so the digits shown tell how many bytes were used:
            // length 6 gives 112233445566.
            t.number[i] = static_cast<unsigned char>(0x11 * (i + 1));
        }
        t.longitude = 12.345678;
        t.latitude = -45.0;
        // 37.25 is exact in binary and lies halfway between two tenths; the row is expected to
        // show 37.2, not 37.3.
        t.temperature = 37.25f;
        t.temperatureUnit = 0;
        return t;
    };
    TagData fahrenheit = tag(2, 7, 6);
    fahrenheit.temperatureUnit = 1;
    fahrenheit.temperature = 99.94f;
    TagData west = tag(3, 1, 5);
    // Rounds to zero at five decimals but must still read W, so the letter has to come from the
    // sign before rounding; a latitude of exactly 0 reads N.
    west.longitude = -0.000004;
    west.latitude = 0;
    TagData unreadUnit = tag(2, 3, 6);
    // A unit of -1 is expected to show C, as 0 does.
    unreadUnit.temperatureUnit = -1;
    // Type 2 alone shows a temperature, though every tag here carries one. The length is held to
    // the 8 bytes there are: 99 shows all 16 digits and -4 shows none. A record number of 0 or
    // below is hidden, and so is the position when showPosition is false.
    const Case cases[] = {
        {"FDX-B with temperature", tag(2, 12, 6), true, "FDX-B", "112233445566",
         "12.34568E, 45.00000S", "37.2", "C", "12"},
        {"Fahrenheit", fahrenheit, false, "FDX-B", "112233445566", "", "99.9", "F", "7"},
        {"unit not read", unreadUnit, false, "FDX-B", "112233445566", "", "37.2", "C", "3"},
        {"FDX-B without temperature", tag(1, 5, 6), true, "FDX-B", "112233445566",
         "12.34568E, 45.00000S", "", "", "5"},
        {"FDX-A, west, on the equator", west, true, "FDX-A", "1122334455", "0.00000W, 0.00000N", "",
         "", "1"},
        {"unknown type, no record number", tag(0, 0, 6), false, "", "112233445566", "", "", "", ""},
        {"negative record number", tag(1, -3, 6), false, "FDX-B", "112233445566", "", "", "", ""},
        {"length beyond the number", tag(1, 2, 99), false, "FDX-B", "1122334455667788", "", "", "",
         "2"},
        {"negative length", tag(1, 2, -4), false, "FDX-B", "", "", "", "", "2"},
    };
    const engine::Vec2 digitPlace = child(LOGItem::createLOGItem(), "Text_digit")->getPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LOGItem* row = LOGItem::createLOGItem();
        ASSERT_NE(row, nullptr);
        row->setShowPosition(c.showPosition);
        row->initTagDatas(c.tag, nullptr);
        EXPECT_EQ(text(row, "Text_type"), c.type);
        EXPECT_EQ(text(row, "Text_digit"), c.digits);
        EXPECT_EQ(text(row, "Text_count"), "42");
        EXPECT_EQ(text(row, "Text_date"), "2024/03/09");
        EXPECT_EQ(text(row, "Text_time"), "07:05:00");
        EXPECT_EQ(shown(row, "Text_gps"), *c.gps != '\0');
        EXPECT_EQ(shown(row, "img_gps"), *c.gps != '\0');
        if (*c.gps) {
            EXPECT_EQ(text(row, "Text_gps"), c.gps);
        }
        const Node* temperature = child(row, "Node");
        EXPECT_EQ(shown(temperature, "Text_temperture"), *c.temperature != '\0');
        EXPECT_EQ(shown(temperature, "Text_temperture_type"), *c.temperature != '\0');
        if (*c.temperature) {
            EXPECT_EQ(text(temperature, "Text_temperture"), c.temperature);
            EXPECT_EQ(text(temperature, "Text_temperture_type"), c.unit);
        }
        EXPECT_EQ(shown(row, "Text_number"), *c.record != '\0');
        if (*c.record) {
            EXPECT_EQ(text(row, "Text_number"), c.record);
        }
        // Row 42 is no record's number here: both numbers show.
        EXPECT_TRUE(shown(row, "Text_count"));
        EXPECT_EQ(child(row, "Text_digit")->getPosition(), digitPlace)
            << "the tag number keeps its column, with or without a record number";
        EXPECT_FALSE(shown(row, "btnSelect"));
        EXPECT_FALSE(selectBox(row)->isBright());
    }
}

// Selection mode swaps the row number for the select box; selecting lights
// the box and marks the list's row, which a row node made later shows again.
TEST_F(LOGItemTest, SelectionFollowsTheRowThroughTheList) {
    MyScrollView* list = addList(600);
    for (int row = 1; row <= 10; ++row) {
        // The tenth row, at index 9, is added last and ends up at the top. Ten rows of 212 make
        // the content 2120 high against a view of 600.
        list->addItem(tagNumbered(row), Size{720, 212}, true, true);
    }
    run(0.6f);
    LOGItem* top = list->getRowNode(9);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(shown(top, "btnSelect"));
    EXPECT_FALSE(top->isSelected()) << "a row starts out not selected";
    EXPECT_TRUE(shown(top, "bg_select"));
    EXPECT_FALSE(shown(top, "bg"));
    EXPECT_FALSE(shown(top, "Text_count"));

    // A tap on the select box toggles it.
    ASSERT_TRUE(engine::TouchDispatcher::getInstance()->clickWidget(selectBox(top)));
    EXPECT_TRUE(top->isSelected());
    EXPECT_TRUE(list->isRowSelected(9));
    ASSERT_TRUE(engine::TouchDispatcher::getInstance()->clickWidget(selectBox(top)));
    EXPECT_FALSE(top->isSelected());
    EXPECT_FALSE(list->isRowSelected(9));
    top->selectIt(true);

    // Away and back: a new node, still selected.
    list->setInnerContainerPosition(Vec2{0, 0});
    tick(1.0f / 30);
    EXPECT_EQ(list->getRowNode(9), nullptr);
    list->setInnerContainerPosition(Vec2{0, 600 - 2120});
    tick(1.0f / 30);
    LOGItem* again = list->getRowNode(9);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isSelected());
    EXPECT_FALSE(list->getRowNode(8)->isSelected());

    // Leaving selection mode: the row number would be back, but this row
    // is numbered as its record, which shows already.
    again->startSelect(false);
    EXPECT_FALSE(shown(again, "btnSelect"));
    EXPECT_TRUE(shown(again, "bg"));
    EXPECT_FALSE(shown(again, "bg_select"));
    EXPECT_FALSE(shown(again, "Text_count"));
    EXPECT_TRUE(shown(again, "Text_number"));

    // A row that is not in a list changes nothing else.
    LOGItem* loose = LOGItem::createLOGItem();
    loose->selectIt(true);
    EXPECT_TRUE(loose->isSelected());
}

// The name must match exactly, case included: "onselect" finds nothing. Only whether a callback is
// found is checked; none is run.
TEST_F(LOGItemTest, OnlyTheRowTapIsBound) {
    LOGItem* row = LOGItem::createLOGItem();
    EXPECT_TRUE(row->answersCallbackLookup());
    EXPECT_TRUE(row->onLocateClickCallback("onSelect"));
    for (const char* name : {"", "onselect", "onBtn", "btnClick"}) {
        EXPECT_FALSE(row->onLocateClickCallback(name)) << name;
    }
}

}  // namespace

// One number per row: a row numbered as its record (the memory page) shows
// the record number alone; one whose numbers differ (the log) shows both;
// one without a record number shows its row number, in its own column.
TEST_F(LOGItemTest, ARowShowsItsRowNumberOnlyWhereItDiffers) {
    struct Case {
        int rowNumber;
        int recordNumber;
        bool rowNumberShown;
        bool recordShown;
    };
    for (const Case c :
         {Case{184, 184, false, true}, Case{5, 184, true, true}, Case{5, 0, true, false}}) {
        // Puts both numbers into one trace value: 5 and 184 give 5184, 5 and 0 give 5000.
        SCOPED_TRACE(c.rowNumber * 1000 + c.recordNumber);
        TagData tag = tagNumbered(c.rowNumber);
        tag.recordNumber = c.recordNumber;
        LOGItem* row = LOGItem::createLOGItem();
        row->initTagDatas(tag, nullptr);
        row->startSelect(false);
        EXPECT_EQ(shown(row, "Text_count"), c.rowNumberShown);
        EXPECT_EQ(shown(row, "Text_number"), c.recordShown);
        // Checked in all three cases, so selection mode must also hide a row number that was
        // showing just before, as with 5 and 184.
        row->startSelect(true);
        EXPECT_FALSE(shown(row, "Text_count")) << "the select box takes its place";
    }
}

// Six digits fit the record number's column at the layout's size; a wider
// stored number shrinks to fit; the tag number keeps its x on every row.
TEST_F(LOGItemTest, RecordNumberOfSixDigitsAndMoreEndsBeforeTheTagNumber) {
    // Negative means not taken yet: the first row, with record number 1, sets the x that every
    // later row has to match.
    float digitX = -1;
    float layoutFontSize = 0;
    // 999999 is the largest number that must keep the layout's font size; 2147483647, the largest
    // 32-bit int, has ten digits and must shrink. 0 stands for no record number, so its row is
    // checked for the tag number's place only.
    for (int recordNumber : {1, 9999, 100000, 999999, 2147483647, 0}) {
        TagData tag;
        tag.tagType = 1;
        tag.recordNumber = recordNumber;
        tag.numberLength = 6;
        LOGItem* row = LOGItem::createLOGItem();
        ASSERT_NE(row, nullptr);
        const auto* number = dynamic_cast<const engine::Text*>(child(row, "Text_number"));
        ASSERT_NE(number, nullptr);
        // Read before initTagDatas(), which may shrink the font.
        if (layoutFontSize == 0) {
            layoutFontSize = number->getFontSize();
        }
        row->initTagDatas(tag, nullptr);
        const float x = child(row, "Text_digit")->getPositionX();
        if (digitX < 0) {
            digitX = x;
        }
        EXPECT_EQ(x, digitX) << recordNumber;
        if (recordNumber == 0) {
            continue;
        }
        // The right edge is worked out with the font size left after filling, so a shrunk number
        // is measured at its shrunk size.
        const float end = number->getPositionX() +
                          engine::textMeasurer().lineWidth(
                              number->getString(), number->getFontName(), number->getFontSize());
        EXPECT_LT(end, x) << recordNumber << " runs into the tag number";
        if (recordNumber <= 999999) {
            EXPECT_EQ(number->getFontSize(), layoutFontSize) << recordNumber;
        }
        if (recordNumber > 999999) {
            EXPECT_LT(number->getFontSize(), layoutFontSize);
        }
    }
}
