#pragma once

#include <string>
#include <vector>

#include "protocol/tag_data.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"

class MyScrollView;

// The scanner's memory, root page of the tab "Btn_Memory"
// ("Memory/MemoryScene.csb").
class MemoryScene : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<MemoryScene>;
    static constexpr const char* kLayoutFile = "Memory/MemoryScene.csb";

    static MemoryScene* getInstance();

    void initCsbNode() override;
    void onEnter() override;

    // A scanner has just connected: the list starts over for it.
    void connectedOfUUID(std::string id);
    void getTags();
    // A tag the scanner read live.
    void readNewTag(TagData& tag);
    bool checkIn(TagData& tag);
    void noDataWarnning();
    void deleteWaitting();

    // A download is in progress.
    bool isDownloading = false;

  protected:
    int rowCount = 0;
    MyScrollView* list = nullptr;  // a child of the page
    std::string scannerUUID;
    std::vector<TagData> pendingTags;
};
