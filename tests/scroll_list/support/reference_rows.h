#pragma once

#include <optional>
#include <vector>

#include "views/log_item.h"
#include "views/my_scroll_view.h"

namespace scroll_list_test {

// The straightforward per-frame walk over every tag row, kept beside the
// list to say which rows must have a node, and where, after each frame.
class ReferenceRows {
  public:
    // The list dropped its nodes (a fresh layout).
    void reset(const MyScrollView& list) { nodeY_.assign(list.getTagItems().size(), {}); }

    void frame(const MyScrollView& list) {
        const auto& items = list.getTagItems();
        nodeY_.resize(items.size());
        if (items.empty()) {
            return;
        }
        const float viewHeight = list.getContentSize().height;
        const float contentHeight = list.getInnerContainerSize().height;
        const float py = list.getInnerContainerPosition().y;
        const float rowHeight = LOGItem::getSize().height;
        const float side = list.getUpDownSide();
        const float stack = static_cast<float>(items.size()) * rowHeight + side;
        const float bottom = stack < contentHeight ? contentHeight - stack : side;
        float offset = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const float h = list.getRowHeight(i);
            if (nodeY_[i]) {
                const float y = py + *nodeY_[i];
                if (y < -h / 2 || y > viewHeight + h / 2) {
                    nodeY_[i].reset();
                }
            } else {
                const float centre = bottom + offset + h / 2;
                if (-h / 2 < py + centre && py + centre < viewHeight + h / 2) {
                    nodeY_[i] = centre;
                }
            }
            offset += h;
        }
    }

    const std::vector<std::optional<float>>& nodeY() const { return nodeY_; }

    // Content positions that put the centre of some row exactly on an edge
    // of the shown band, where a row must not yet get (or still keep) a node.
    static std::vector<float> edgePositions(const MyScrollView& list) {
        const auto& items = list.getTagItems();
        const float viewHeight = list.getContentSize().height;
        const float contentHeight = list.getInnerContainerSize().height;
        const float stack =
            static_cast<float>(items.size()) * LOGItem::getSize().height + list.getUpDownSide();
        const float bottom = stack < contentHeight ? contentHeight - stack : list.getUpDownSide();
        std::vector<float> positions;
        float offset = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const float h = list.getRowHeight(i);
            const float centre = bottom + offset + h / 2;
            positions.push_back(-h / 2 - centre);
            positions.push_back(viewHeight + h / 2 - centre);
            offset += h;
        }
        return positions;
    }

  private:
    std::vector<std::optional<float>> nodeY_;
};

}  // namespace scroll_list_test
