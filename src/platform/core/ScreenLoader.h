#pragma once
// Reads a screen from assets/screens/<name>.json (or an imported scene's from
// the data directory, see kImportedScreens) and builds its objects. The
// format is documented in docs/screen-data.md. Everything is built as staged
// objects first, so a malformed file leaves the running screen untouched;
// errors are ScreenDataError naming the file, the object and the field.

#include "platform/core/FieldCodec.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace ph {

class Engine;
class SceneObject;

class ScreenLoader {
public:
    // Limits on hostile or broken data: JSON nesting within one file, and
    // layouts and template files within one another. Files named by "include" and
    // "template" must lie inside the assets directory.
    static constexpr int kMaxJsonDepth = 100;
    static constexpr std::size_t kMaxIncludeDepth = 16;
    // A screen missing from the assets is looked for here, in the data
    // directory: the screens of imported scenes (imports/<name>.json).
    static constexpr const char* kImportedScreens = "imports/";

    explicit ScreenLoader(Engine& engine) : engine_(engine) {}

    // Builds the screen's objects and templates as staged objects (see
    // Engine::CreateStagedObject) and resolves every reference. Throws
    // ScreenDataError; the caller removes the staged objects on failure.
    void Build(const std::string& screenName);

    // Queued by LoadContext::DeferReference.
    void Defer(const LoadContext& ctx, const nlohmann::json& value, ObjectRef& target);
    void DeferCheck(const LoadContext& ctx, std::function<void(const LoadContext&)> check);

private:
    struct PendingRef {
        LoadContext ctx;
        nlohmann::json value;
        ObjectRef* target;
    };
    void BuildLayout(const std::string& file, const nlohmann::json& doc);
    void BuildObject(const std::string& file, const nlohmann::json& entry, SceneObject* parent,
                     bool asTemplate);
    void ApplyObjectKeys(const std::string& file, const nlohmann::json& entry, SceneObject& object,
                         bool isTemplateRoot);
    void AddComponents(const std::string& file, const nlohmann::json& list, SceneObject& object);
    nlohmann::json ReadJson(const std::string& file);
    void ResolveReferences();
    void CheckNeeds(const std::string& screenName) const;
    SceneObject* ResolvePath(const PendingRef& ref, const std::string& path) const;

    Engine& engine_;
    std::vector<PendingRef> pending_;
    std::vector<std::pair<LoadContext, std::function<void(const LoadContext&)>>> checks_;
    std::vector<SceneObject*> roots_;     // staged top-level objects, in order
    std::vector<SceneObject*> templates_; // staged template roots
    std::vector<std::string> includeStack_;
    std::vector<std::pair<std::string, SceneObject*>> built_; // every object with its file
};

} // namespace ph
