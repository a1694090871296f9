/*
 * Builds a node tree from layout JSON in two passes. The first walks the description recursively:
 * an object becomes a node, or the root of another file when it has a "file" key, then takes its
 * properties and children, while its layout rule is only stored. The second pass applies the
 * stored rules from the top down once the whole tree stands. One Load is shared through all nested
 * files, but each file has its own FileScope, so click callbacks are bound file by file. Loads and
 * file checks share one cache of parsed documents.
 */
#include "engine/layout/layout_loader.h"

#include <filesystem>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout/json_values.h"
#include "engine/layout/layout_properties.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_data.h"
#include "engine/widgets/widget.h"

namespace engine {

using layout_json::Json;

namespace {

// One load, nested files included.
struct Load {
    const LayoutLoader* loader = nullptr;
    int nodes = 0;
};

// One file: its root and the click callbacks its widgets name.
struct FileScope {
    Node* root = nullptr;
    std::vector<std::pair<RefPtr<Widget>, std::string>> callbacks;
};

Node* loadFile(const std::string& filename, int fileDepth, Load& load);

// A registered reader comes before the built-in class of the same name, and its null is final:
// there is no fallback. For a built-in class the reader is set to null, which later tells build
// that there are no extra keys to read.
Node* makeNode(const std::string& className, const LayoutLoader& loader, NodeReader*& reader) {
    reader = loader.findReader(className + "Reader");
    if (reader) {
        return reader->createNode();
    }
    return createBuiltInNode(className);
}

Node* build(const Json& d, int fileDepth, int nodeDepth, FileScope& scope, Load& load) {
    // The file's root is depth 0, so depth 64 is still built and 65 is not. The node count is
    // checked before a node is made, so one load makes 20000 at most.
    if (!d.is_object() || nodeDepth > LayoutLoader::kMaxNodeDepth ||
        load.nodes >= LayoutLoader::kMaxNodes) {
        return nullptr;
    }
    const auto nestedFile = layout_json::string(d, "file");
    Node* node = nullptr;
    NodeReader* reader = nullptr;
    // A nested file adds nothing to the count here, as its own nodes are counted while it is
    // built. Its node depth starts again at 0.
    if (nestedFile) {
        node = loadFile(*nestedFile, fileDepth + 1, load);
    } else {
        ++load.nodes;
        node = makeNode(layout_json::string(d, "class").value_or("Node"), *load.loader, reader);
    }
    if (!node) {
        return nullptr;
    }
    if (!scope.root) {
        scope.root = node;
    }
    // On a nested file the properties written here override its root's own.
    applyNodeProperties(node, d);
    applyClassProperties(node, d);
    // Null for a nested file, so a custom class's own keys are read only from the file that names
    // the class.
    if (reader) {
        reader->readProperties(node, d);
    }
    // Only stored here, as the node has no parent yet to be measured against. Beside a "file" key
    // it replaces the nested root's whole rule: margins are not merged.
    if (auto rule = readLayoutRule(d)) {
        NodeUiData::obtain(node)->layoutRule = rule;
    }
    // A callback written beside "file" goes into the outer file's scope, so the outer root answers
    // for it. The nested file's own callbacks were bound before its root came back.
    if (auto callback = layout_json::string(d, "callback")) {
        if (auto* widget = dynamic_cast<Widget*>(node)) {
            scope.callbacks.emplace_back(widget, *callback);
        }
    }
    // Children beside a "file" key are ignored. A child that gives null is left out and its
    // siblings still follow.
    const Json* children = layout_json::member(d, "children");
    if (!nestedFile && children && children->is_array()) {
        for (const Json& childDescription : *children) {
            if (Node* child = build(childDescription, fileDepth, nodeDepth + 1, scope, load)) {
                node->addChild(child);
            }
        }
    }
    return node;
}

// Widgets are bound by the root of the file that names their callbacks, once
// the whole file is built.
void bindCallbacks(const FileScope& scope) {
    if (!scope.root || !scope.root->answersCallbackLookup()) {
        return;
    }
    for (const auto& [widget, name] : scope.callbacks) {
        if (Node::ClickCallback handler = scope.root->onLocateClickCallback(name)) {
            widget->addClickEventListener(std::move(handler));
        }
    }
}

Node* buildDocument(const Json& document, int fileDepth, Load& load) {
    if (!document.is_object()) {
        return nullptr;
    }
    FileScope scope;
    Node* root = build(document, fileDepth, 0, scope, load);
    if (root) {
        bindCallbacks(scope);
    }
    return root;
}

// Parsed layout files by full path, so that a row loaded for the thousandth
// time is neither read nor parsed again. A file whose time or size changed
// is read afresh.
struct CachedDocument {
    std::shared_ptr<const Json> document;
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
};

std::unordered_map<std::string, CachedDocument>& documentCache() {
    static std::unordered_map<std::string, CachedDocument> cache;
    return cache;
}

constexpr std::size_t kMostCachedDocuments = 512;

// A path whose time or size cannot be read is parsed on every call and never cached. Broken JSON
// gives a discarded value instead of an exception; it is cached like any other, and callers detect
// it with is_object().
std::shared_ptr<const Json> parsedDocument(const std::string& path) {
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(path, error);
    const std::uintmax_t size = error ? 0 : std::filesystem::file_size(path, error);
    auto& cache = documentCache();
    if (!error) {
        auto found = cache.find(path);
        if (found != cache.end() && found->second.modified == modified &&
            found->second.size == size) {
            return found->second.document;
        }
    }
    auto document = std::make_shared<const Json>(Json::parse(
        FileUtils::getInstance()->getStringFromFile(path), nullptr, /*allow_exceptions=*/false));
    if (!error) {
        // A full cache is emptied whole, not entry by entry. Documents still in use outlive this
        // through their shared pointers.
        if (cache.size() >= kMostCachedDocuments) {
            cache.clear();
        }
        cache.insert_or_assign(path, CachedDocument{document, modified, size});
    }
    return document;
}

Node* loadFile(const std::string& filename, int fileDepth, Load& load) {
    // The outermost file is depth 0, so a file that includes itself once is built at depths 0 to
    // 16, 17 times, before the next one gives null.
    if (fileDepth > LayoutLoader::kMaxFileDepth) {
        return nullptr;
    }
    const std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    if (path.empty()) {
        return nullptr;
    }
    // Held for the build: a nested load may replace the cache entry.
    const std::shared_ptr<const Json> document = parsedDocument(path);
    return buildDocument(*document, fileDepth, load);
}

void layoutBelow(Node* node, bool onlyWhereParentResized) {
    // The tree itself, inner containers included: a rule places a node in
    // its real parent. A copy, as a resize handler may change the children.
    const std::vector<Node*> children = node->getTreeChildren();
    // The child's rule runs before its own children are visited, so they measure against its new
    // size. A rule applied for a parent of 640 x 960 is stale once the parent is 640 x 1136; a
    // rule never applied does not count as stale.
    for (Node* child : children) {
        NodeUiData* data = NodeUiData::find(child);
        if (data && data->layoutRule) {
            LayoutRule& rule = *data->layoutRule;
            const bool stale = rule.appliedForParentSize &&
                               !(*rule.appliedForParentSize == node->getContentSize());
            if (!onlyWhereParentResized || stale) {
                applyLayoutRule(child, rule);
            }
        }
        layoutBelow(child, onlyWhereParentResized);
    }
}

}  // namespace

LayoutLoader* LayoutLoader::getInstance() {
    static LayoutLoader* instance = new LayoutLoader();
    return instance;
}

LayoutLoader::LayoutLoader() = default;

void LayoutLoader::registerReader(const std::string& readerName, NodeReader* reader) {
    if (reader) {
        readers_[readerName] = reader;
    } else {
        readers_.erase(readerName);
    }
}

NodeReader* LayoutLoader::findReader(const std::string& readerName) const {
    auto it = readers_.find(readerName);
    return it == readers_.end() ? nullptr : it->second;
}

Node* LayoutLoader::createNode(const std::string& filename) {
    Load load{this, 0};
    Node* root = loadFile(filename, 0, load);
    if (root) {
        doLayout(root);
    }
    return root;
}

Node* LayoutLoader::createNodeFromText(std::string_view text) {
    Load load{this, 0};
    const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    Node* root = buildDocument(document, 0, load);
    if (root) {
        doLayout(root);
    }
    return root;
}

namespace {

std::string problemOf(const std::string& filename, int fileDepth);

// The first nested file below `d` that has a problem.
std::string nestedProblem(const Json& d, int fileDepth, int nodeDepth) {
    // Follows the same path as build: a "file" key hides the children beside it, and levels past
    // the limit are skipped.
    if (!d.is_object() || nodeDepth > LayoutLoader::kMaxNodeDepth) {
        return {};
    }
    if (const auto nested = layout_json::string(d, "file")) {
        return problemOf(*nested, fileDepth + 1);
    }
    const Json* children = layout_json::member(d, "children");
    if (children != nullptr && children->is_array()) {
        for (const Json& child : *children) {
            std::string problem = nestedProblem(child, fileDepth, nodeDepth + 1);
            if (!problem.empty()) {
                return problem;
            }
        }
    }
    return {};
}

std::string problemOf(const std::string& filename, int fileDepth) {
    // Too deep is not reported as a problem, since a load simply leaves such a file out.
    if (fileDepth > LayoutLoader::kMaxFileDepth) {
        return {};
    }
    const std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    if (path.empty()) {
        return "layout file " + filename + " is missing";
    }
    const std::shared_ptr<const Json> document = parsedDocument(path);
    if (!document->is_object()) {
        return "layout file " + path + " is not a readable layout (cut short or broken)";
    }
    return nestedProblem(*document, fileDepth, 0);
}

}  // namespace

std::string LayoutLoader::checkFile(const std::string& filename) {
    return problemOf(filename, 0);
}

void LayoutLoader::clearCache() {
    documentCache().clear();
}

void LayoutLoader::doLayout(Node* node) {
    if (node) {
        layoutBelow(node, false);
    }
}

void LayoutLoader::refreshLayout(Node* root) {
    if (root) {
        layoutBelow(root, true);
    }
}

}  // namespace engine
