#pragma once

#include "engine/types.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"

class MyScrollView;

// The tag log, root page of the tab "Btn_LOG" and the first page shown
// ("LOG/Layer.csb").
class LOGLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<LOGLayer>;
    static constexpr const char* kLayoutFile = "LOG/Layer.csb";

    static LOGLayer* getInstance();

    void initCsbNode() override;

    // 1 once the current touch has dragged the list: a row tap is ignored.
    int getDraggedMark() const { return draggedMark; }

  protected:
    MyScrollView* list = nullptr;  // a child of the page
    engine::Vec2 dragStart;
    int draggedMark = 0;
    int nextRowNumber = 1;
};
