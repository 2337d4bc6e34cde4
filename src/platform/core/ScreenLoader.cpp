/*
 * Turns a screen's JSON into staged scene objects and links them to one another. Build reads the
 * file, then BuildLayout and BuildObject recurse through included layouts, template files and
 * children, while ApplyObjectKeys and AddComponents fill each object in. A reference may name an
 * object that does not exist yet, so references and checks are queued and run only once the whole
 * tree stands; what behaviours need is checked last. The stack of open files is shared by these
 * steps: it finds cycles, limits nesting and decides which directory a file is read from. Bad data
 * ends the load with a ScreenDataError.
 */
#include "platform/core/ScreenLoader.h"

#include "platform/core/Behaviour.h"

#include "platform/core/Engine.h"
#include "platform/core/ModelImport.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace ph {

using nlohmann::json;

namespace {

// Empty parts are left out. "screens/farm.json", "Canvas/Button" and "tag" give:
// screens/farm.json: object 'Canvas/Button': field 'tag'.
std::string Where(const std::string& file, const std::string& objectPath,
                  const std::string& field) {
    std::string out = file;
    if (!objectPath.empty()) {
        out += ": object '" + objectPath + "'";
    }
    if (!field.empty()) {
        out += ": field '" + field + "'";
    }
    return out;
}

// Never returns, so the code after a failed check can rely on the checked condition without an
// else branch.
[[noreturn]] void Fail(const std::string& file, const std::string& objectPath,
                       const std::string& field, const std::string& what) {
    throw ScreenDataError(Where(file, objectPath, field) + ": " + what);
}

// rfind with position 0 can match only at the start, so this is a prefix test. JSON has no
// comments of its own; keys such as "// note" stand in for them in layouts, objects and component
// entries.
bool IsComment(const std::string& key) {
    return key.rfind("//", 0) == 0;
}

// A key outside this set fails the load, so a misspelling is reported instead of ignored. A new
// key read by ApplyObjectKeys has to be added here too, and to the message in BuildObject.
const std::set<std::string> kObjectKeys = {
    "name",     "tag",   "layer", "active",   "keptAcrossScreens", "position",
    "rotation", "scale", "model", "template", "components",        "children"};
// "displayName": the name a player knows the screen by (the herd of a
// colouring screen); read by the game without building the screen.
const std::set<std::string> kLayoutKeys = {"include", "templates", "objects", "displayName"};

// Empty parts are dropped: "/Canvas//Button/" gives Canvas and Button. Both "" and "/" give an
// empty list, so callers test for that before they read the first part.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/')) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// Starts the background reads of the models that the entries (and their
// children) name, so that the files parse while the objects before them are
// built. Malformed entries are left to the build, which reports them.
void PrefetchModels(const json& entries) {
    if (!entries.is_array()) {
        return;
    }
    for (const json& entry : entries) {
        if (!entry.is_object()) {
            continue;
        }
        if (auto model = entry.find("model"); model != entry.end() && model->is_string()) {
            PrefetchModel(model->get<std::string>());
        }
        // The recursion is bounded because ReadJson has already capped the nesting. Models named
        // inside a template file are not reached from here, as that file is read only when
        // BuildObject meets the entry.
        if (auto children = entry.find("children"); children != entry.end()) {
            PrefetchModels(*children);
        }
    }
}

// Looks at direct children only, unlike SceneObject::FindChild. Among siblings of the same name
// the earliest wins.
SceneObject* ChildNamed(const SceneObject& parent, const std::string& name) {
    for (SceneObject* child : parent.children()) {
        if (child->name == name) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

// [SECTION] Load context

void LoadContext::Fail(const std::string& what) const {
    throw ScreenDataError(Where(file, objectPath, field) + ": " + what);
}

// Null is settled at once; a real reference waits in the loader's queue until all objects exist.
// The queue keeps the address of target, so the ObjectRef must stay where it is until
// ResolveReferences has run.
void LoadContext::DeferReference(const json& value, ObjectRef& target) {
    if (value.is_null()) {
        target = ObjectRef();
        return;
    }
    // Exactly one key is allowed because ResolveReferences takes the path from value.begin(). An
    // object with both "ref" and "template" has size 2 and is refused.
    if (!value.is_object() || value.size() != 1 ||
        !(value.contains("ref") || value.contains("template")) || !value.begin()->is_string()) {
        Fail("expected a reference: {\"ref\": \"path\"}, {\"template\": \"name\"} or null");
    }
    if (!loader) {
        Fail("references can only be given in screen data");
    }
    loader->Defer(*this, value, target);
}

// Without a loader there is no queue, and the check is not run.
void LoadContext::DeferCheck(std::function<void(const LoadContext&)> check) {
    if (loader) {
        loader->DeferCheck(*this, std::move(check));
    }
}

// [SECTION] Building

void ScreenLoader::DeferCheck(const LoadContext& ctx,
                              std::function<void(const LoadContext&)> check) {
    checks_.push_back({ctx, std::move(check)});
}

// The value is stored as a copy because the parsed documents of included layouts and template
// files are gone by the time references are resolved.
void ScreenLoader::Defer(const LoadContext& ctx, const json& value, ObjectRef& target) {
    pending_.push_back({ctx, value, &target});
}

// The file name is relative to the assets directory. Only the screen itself can come from the data
// directory, since the include stack is empty only while it is read; an "include" of
// imports/x.json is looked up in the assets.
json ScreenLoader::ReadJson(const std::string& file) {
    // Layouts and template files come from inside the assets directory only.
    std::string normal = std::filesystem::path(file).lexically_normal().string();
    // Normalising first lets harmless dots through and catches the ones that climb out:
    // "layouts/../a.json" becomes "a.json" and passes, "layouts/../../a.json" becomes "../a.json"
    // and is refused.
    if (file.empty() || file.front() == '/' || normal == ".." || normal.rfind("../", 0) == 0) {
        throw ScreenDataError(file + ": outside the assets directory");
    }
    // The file about to be read is not on the stack yet. With 15 files open a sixteenth is
    // accepted, and with 16 open the next is refused; the screen's own file counts as the first.
    if (includeStack_.size() >= kMaxIncludeDepth) {
        throw ScreenDataError(file + ": layouts and template files nested deeper than " +
                              std::to_string(kMaxIncludeDepth) + " files");
    }
    // The screens of imported scenes live in the data directory.
    std::string path =
        (includeStack_.empty() && file.rfind(kImportedScreens, 0) == 0 ? Paths::DataPath()
                                                                       : Paths::AssetsPath()) +
        "/" + file;
    if (!Files::Exists(path)) {
        throw ScreenDataError(file + ": no such file in the assets directory " +
                              Paths::AssetsPath());
    }
    // Nesting is capped while parsing, before anything walks the tree.
    json::parser_callback_t limitDepth = [&file](int depth, json::parse_event_t, json&) {
        // Throwing from the callback stops the parse at once. PrefetchModels and BuildObject
        // recurse along this nesting, so the cap also bounds their call depth. Returning true
        // keeps the parsed value.
        if (depth > kMaxJsonDepth) {
            throw ScreenDataError(file + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                                  " levels");
        }
        return true;
    };
    try {
        return json::parse(Files::ReadAllText(path), limitDepth);
    } catch (const json::exception& e) {
        // Syntax errors and numbers out of range alike.
        throw ScreenDataError(file + ": malformed JSON: " + e.what());
    }
}

// The order matters: references can be resolved only after all layouts are built, and behaviours
// are asked for their needs only after their references are filled in. The lists of roots,
// templates and built objects are not emptied here, so a loader serves one Build.
void ScreenLoader::Build(const std::string& screenName) {
    // With no slash and no ".." the name can only pick a file directly inside the screens or
    // imports directory.
    if (screenName.empty() || screenName.find('/') != std::string::npos ||
        screenName.find("..") != std::string::npos) {
        throw ScreenDataError("'" + screenName + "' is not a screen name");
    }
    std::string file = "screens/" + screenName + ".json";
    // The assets win when both places have the screen. When neither does, file keeps its
    // "screens/" form and ReadJson reports that name.
    if (!Files::Exists(Paths::AssetsPath() + "/" + file) &&
        Files::Exists(Paths::DataPath() + "/" + kImportedScreens + screenName + ".json")) {
        file = kImportedScreens + screenName + ".json";
    }
    json doc = ReadJson(file);
    BuildLayout(file, doc);
    ResolveReferences();
    CheckNeeds(screenName);
}

// First gathers the tags and names present anywhere in the screen, then compares them with what
// each behaviour asks for. The first unmet need throws, so one load reports one problem.
void ScreenLoader::CheckNeeds(const std::string& screenName) const {
    std::set<std::string> tags, names;
    // Used as a stack of objects still to visit. The visiting order has no effect, since only sets
    // are filled.
    std::vector<const SceneObject*> walk(roots_.begin(), roots_.end());
    walk.insert(walk.end(), templates_.begin(), templates_.end());
    while (!walk.empty()) { // every object, model nodes included
        const SceneObject* object = walk.back();
        walk.pop_back();
        tags.insert(object->tag);
        names.insert(object->name);
        walk.insert(walk.end(), object->children().begin(), object->children().end());
    }
    // Only objects that came from a JSON entry are listed in built_, each with the file of that
    // entry for the message. Components set by a template file are therefore reported under the
    // file that used the template.
    for (const auto& [file, object] : built_) {
        for (const auto& component : object->components()) {
            const auto* behaviour = dynamic_cast<const Behaviour*>(component.get());
            if (!behaviour) {
                continue;
            }
            ScreenNeeds needs = behaviour->Needs(screenName);
            std::string who = behaviour->TypeName();
            for (const std::string& tag : needs.tags) {
                if (!tags.count(tag)) {
                    Fail(file, object->Path(), who,
                         "needs an object tagged '" + tag + "' in screen '" + screenName +
                             "' (or in a template of it); there is none");
                }
            }
            for (const std::string& name : needs.names) {
                if (!names.count(name)) {
                    Fail(file, object->Path(), who,
                         "needs an object named '" + name + "' in screen '" + screenName +
                             "' (or in a template of it); there is none");
                }
            }
            // Type names are compared exactly, so a component of a derived type does not meet a
            // need for its base type.
            for (const std::string& type : needs.components) {
                bool found = false;
                for (const auto& other : object->components()) {
                    found = found || type == other->TypeName();
                }
                if (!found) {
                    Fail(file, object->Path(), who,
                         "needs a " + type + " component on the same object in screen '" +
                             screenName + "'; there is none");
                }
            }
            // Each entry is already a failure, so the first one throws. The place reads
            // "Type.setting", the same form AddComponents uses for fields.
            for (const std::string& setting : needs.missingSettings) {
                Fail(file, object->Path(), who + "." + setting, "must be set");
            }
            // These checks get the top-level objects without the templates, whereas the tags and
            // names above may come from a template.
            std::vector<const SceneObject*> roots(roots_.begin(), roots_.end());
            for (const auto& check : needs.checks) {
                if (std::string wrong = check(roots); !wrong.empty()) {
                    Fail(file, object->Path(), who, wrong);
                }
            }
        }
    }
}

// Included layouts are built before the file's own entries, so their objects come first in roots_
// and templates_. ResolvePath depends on that order when names repeat.
void ScreenLoader::BuildLayout(const std::string& file, const json& doc) {
    if (!doc.is_object()) {
        Fail(file, "", "", "a screen or layout file holds one JSON object");
    }
    // The stack holds the files being built right now, not all files seen, so two layouts may
    // include the same third one. Names are compared as written; a cycle spelled in different ways
    // ends at the depth limit in ReadJson.
    if (std::find(includeStack_.begin(), includeStack_.end(), file) != includeStack_.end()) {
        Fail(file, "", "include", "includes itself (directly or through another layout)");
    }
    includeStack_.push_back(file);
    for (auto& [key, value] : doc.items()) {
        if (!IsComment(key) && !kLayoutKeys.count(key)) {
            Fail(file, "", key,
                 "unknown key; a layout has \"include\", \"templates\", \"objects\", "
                 "\"displayName\"");
        }
    }
    if (auto name = doc.find("displayName"); name != doc.end() && !name->is_string()) {
        Fail(file, "", "displayName", "expected the name as text");
    }
    // Done before the includes are built, so this file's models can already load during that work.
    for (const char* section : {"templates", "objects"}) {
        if (auto list = doc.find(section); list != doc.end()) {
            PrefetchModels(*list);
        }
    }
    if (doc.contains("include")) {
        const json& includes = doc["include"];
        if (!includes.is_array()) {
            Fail(file, "", "include", "expected an array of layout files");
        }
        for (const json& inc : includes) {
            if (!inc.is_string()) {
                Fail(file, "", "include", "expected a layout file name");
            }
            std::string incFile = inc.get<std::string>();
            // The parsed document is a temporary that lives until the nested call returns.
            BuildLayout(incFile, ReadJson(incFile));
        }
    }
    for (const char* section : {"templates", "objects"}) {
        if (!doc.contains(section)) {
            continue;
        }
        const json& list = doc[section];
        if (!list.is_array()) {
            Fail(file, "", section, "expected an array of objects");
        }
        for (const json& entry : list) {
            BuildObject(file, entry, nullptr, std::string(section) == "templates");
        }
    }
    includeStack_.pop_back();
}

// Creates one object, with its children, from an entry. If the entry names a template file, that
// file's keys are applied first and the entry's own keys second, so the entry overrides single
// values such as tag or scale. Components and children from both are added up, not replaced.
void ScreenLoader::BuildObject(const std::string& file, const json& entry, SceneObject* parent,
                               bool asTemplate) {
    std::string parentPath = parent ? parent->Path() : "";
    if (!entry.is_object()) {
        Fail(file, parentPath, "", "an object entry must be a JSON object");
    }
    // The name is worked out here only for the message, as it has not been validated yet; "?"
    // stands in when it is absent or not text.
    for (auto& [key, value] : entry.items()) {
        if (!IsComment(key) && !kObjectKeys.count(key)) {
            std::string name = entry.contains("name") && entry["name"].is_string()
                                   ? entry["name"].get<std::string>()
                                   : "?";
            Fail(
                file, parentPath.empty() ? name : parentPath + "/" + name, key,
                "unknown key; an object has name, tag, layer, active, keptAcrossScreens, position, "
                "rotation, "
                "scale, model, template, components, children");
        }
    }

    const json* templateEntry = nullptr;
    json templateDoc;
    std::string templateFile;
    if (entry.contains("template")) {
        if (!entry["template"].is_string()) {
            Fail(file, parentPath, "template", "expected a template file name");
        }
        templateFile = entry["template"].get<std::string>();
        // Layouts and template files share the stack, so a template that reaches itself through
        // its children is found here before it is read again.
        if (std::find(includeStack_.begin(), includeStack_.end(), templateFile) !=
            includeStack_.end()) {
            Fail(file, parentPath, "template", templateFile + " contains itself");
        }
        templateDoc = ReadJson(templateFile);
        if (!templateDoc.is_object() || !templateDoc.contains("object") ||
            !templateDoc["object"].is_object()) {
            Fail(templateFile, "", "object", "a template file holds {\"object\": {...}}");
        }
        // Points into templateDoc, which is declared outside this block so that it outlives the
        // template pass below.
        templateEntry = &templateDoc["object"];
    } else if (!entry.contains("name") || !entry["name"].is_string() ||
               entry["name"].get<std::string>().empty()) {
        Fail(file, parentPath, "name", "every object needs a non-empty name");
    }

    // The entry's name goes before the template's. An empty name in the entry does not fall back
    // to the template's; it fails just below.
    std::string name = entry.contains("name") && entry["name"].is_string()
                           ? entry["name"].get<std::string>()
                           : (templateEntry && templateEntry->contains("name") &&
                                      (*templateEntry)["name"].is_string()
                                  ? (*templateEntry)["name"].get<std::string>()
                                  : std::string());
    if (name.empty()) {
        Fail(templateFile, parentPath, "name", "every object needs a non-empty name");
    }
    // The parent is given at creation, so Path() yields the full path for the messages that
    // follow.
    SceneObject* object = engine_.CreateStagedObject(name, parent, asTemplate);
    built_.emplace_back(file, object);
    if (!parent) {
        (asTemplate ? templates_ : roots_).push_back(object);
    }
    // The template file is on the stack only while its own content is applied. The entry's own
    // children are built after the pop and may use the same template again without counting as a
    // cycle.
    if (templateEntry) {
        includeStack_.push_back(templateFile);
        ApplyObjectKeys(templateFile, *templateEntry, *object, true);
        includeStack_.pop_back();
    }
    ApplyObjectKeys(file, entry, *object, false);
}

// A key that is absent leaves the object's value alone. This is what lets the second pass keep
// whatever the template set.
void ScreenLoader::ApplyObjectKeys(const std::string& file, const json& entry, SceneObject& object,
                                   bool isTemplateRoot) {
    std::string path = object.Path();
    auto vec3 = [&](const char* key, Vec3& out) {
        LoadContext ctx{file, path, key, &object, this};
        FieldCodec<Vec3>::Parse(entry[key], out, ctx);
    };
    // A template's root object skips the key check in BuildObject, so it is checked here. It may
    // not name another template itself, though its children may.
    if (isTemplateRoot) {
        for (auto& [key, value] : entry.items()) {
            if (!IsComment(key) && (!kObjectKeys.count(key) || key == "template")) {
                Fail(file, path, key, "unknown key in a template object");
            }
        }
    }
    if (entry.contains("tag")) {
        if (!entry["tag"].is_string()) {
            Fail(file, path, "tag", "expected a string");
        }
        object.tag = entry["tag"].get<std::string>();
    }
    if (entry.contains("layer")) {
        // A number written as 2.0 is refused, because the parser stores it as floating point. The
        // type test comes first, as get on a value that is not a number would throw a JSON
        // exception without the object's path.
        if (!entry["layer"].is_number_integer() || entry["layer"].get<int>() < 0 ||
            entry["layer"].get<int>() > 31) {
            Fail(file, path, "layer", "expected a layer number 0..31");
        }
        object.layer = entry["layer"].get<int>();
    }
    if (entry.contains("active")) {
        if (!entry["active"].is_boolean()) {
            Fail(file, path, "active", "expected true or false");
        }
        // Sets the flag directly, without going through Activate or Deactivate, as the object is
        // still staged.
        object.active_ = entry["active"].get<bool>();
    }
    if (entry.contains("keptAcrossScreens")) {
        if (!entry["keptAcrossScreens"].is_boolean()) {
            Fail(file, path, "keptAcrossScreens", "expected true or false");
        }
        // The key itself is refused on a child, even with the value false.
        if (object.parent()) {
            Fail(file, path, "keptAcrossScreens",
                 "only a top-level object can survive screen switches");
        }
        object.keptAcrossScreens_ = entry["keptAcrossScreens"].get<bool>();
    }
    if (entry.contains("position")) {
        // Parsing starts from the current local value, and the result is stored as local, so it is
        // relative to the parent.
        Vec3 position = object.transform.localPosition();
        vec3("position", position);
        object.transform.SetLocalPosition(position);
    }
    if (entry.contains("rotation")) {
        LoadContext ctx{file, path, "rotation", &object, this};
        Quat rotation = object.transform.localRotation();
        FieldCodec<Quat>::Parse(entry["rotation"], rotation, ctx);
        object.transform.SetLocalRotation(rotation);
    }
    if (entry.contains("scale")) {
        Vec3 scale = object.transform.localScale();
        vec3("scale", scale);
        object.transform.SetLocalScale(scale);
    }
    if (entry.contains("model")) {
        if (!entry["model"].is_string()) {
            Fail(file, path, "model", "expected a model file name");
        }
        try {
            ImportModel(engine_, object, entry["model"].get<std::string>());
        } catch (const ScreenDataError&) {
            // This error already names its place; passing it on unchanged avoids a second prefix.
            // Other exceptions get the file, object and field added below.
            throw;
        } catch (const std::exception& e) {
            Fail(file, path, "model", e.what());
        }
    }
    if (entry.contains("components")) {
        AddComponents(file, entry["components"], object);
    }
    if (entry.contains("children")) {
        const json& children = entry["children"];
        if (!children.is_array()) {
            Fail(file, path, "children", "expected an array of objects");
        }
        // Children take the template state from the object they hang under, so a whole template
        // subtree stays out of the scene.
        for (const json& child : children) {
            BuildObject(file, child, &object, object.isTemplate());
        }
    }
}

// Each component is created, attached to the object and only then filled from its keys. Fields the
// entry does not give keep the values they had after create().
void ScreenLoader::AddComponents(const std::string& file, const json& list, SceneObject& object) {
    std::string path = object.Path();
    if (!list.is_array()) {
        Fail(file, path, "components", "expected an array of components");
    }
    for (const json& entry : list) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            Fail(file, path, "components", "each component needs a \"type\"");
        }
        std::string type = entry["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Find(type);
        if (!info) {
            Fail(file, path, "type",
                 "unknown component type '" + type +
                     "' (registered types are listed in the "
                     "type registry)");
        }
        std::unique_ptr<Component> component = info->create();
        // Ownership passes to the object. The component sits on the heap behind a unique_ptr, so
        // its fields keep their address when more components are added; queued references point at
        // such fields.
        Component* added = object.AddComponent(std::move(component));
        // The JSON library walks keys in sorted order, not in file order, so a field's parser
        // cannot count on an earlier line having been read.
        for (auto& [key, value] : entry.items()) {
            if (key == "type" || IsComment(key)) {
                continue;
            }
            const FieldInfo* field = info->FindField(key);
            if (!field) {
                Fail(file, path, type + "." + key, "unknown field of " + type);
            }
            LoadContext ctx{file, path, type + "." + key, &object, this};
            field->parse(*added, value, ctx);
        }
    }
}

// [SECTION] References

SceneObject* ScreenLoader::ResolvePath(const PendingRef& ref, const std::string& path) const {
    const json& value = ref.value;
    if (value.contains("template")) {
        std::vector<std::string> parts = SplitPath(path);
        if (parts.empty()) {
            return nullptr;
        }
        SceneObject* found = nullptr;
        // There is no break, so the last template of that name wins. Included templates are listed
        // first, so a "Card" in the including file takes precedence over a "Card" from its
        // include.
        for (SceneObject* t : templates_) {
            if (t->name == parts[0]) {
                found = t;
            }
        }
        for (std::size_t i = 1; found && i < parts.size(); ++i) {
            found = ChildNamed(*found, parts[i]);
        }
        return found;
    }
    // Relative to the holder: from Canvas/Panel/Button, "../Title" goes up to Panel and then to
    // its child Title.
    if (path == "." || path.rfind("./", 0) == 0 || path.rfind("..", 0) == 0) {
        SceneObject* at = ref.ctx.holder;
        for (const std::string& part : SplitPath(path)) {
            // Going up from a top-level object gives null, so this is tested before the next part
            // is followed.
            if (!at) {
                return nullptr;
            }
            if (part == ".") {
                continue;
            }
            at = part == ".." ? at->parent() : ChildNamed(*at, part);
        }
        return at;
    }
    std::vector<std::string> parts = SplitPath(path);
    if (parts.empty()) {
        return nullptr;
    }
    SceneObject* found = nullptr;
    // The first root of that name wins and later ones are not tried. If two roots are called
    // Canvas and only the second has a Panel, "Canvas/Panel" is not found.
    for (SceneObject* root : roots_) {
        if (root->name == parts[0]) {
            found = root;
            break;
        }
    }
    for (std::size_t i = 1; found && i < parts.size(); ++i) {
        found = ChildNamed(*found, parts[i]);
    }
    return found;
}

// References are all filled in before the first deferred check runs, so a check may look at any of
// them.
void ScreenLoader::ResolveReferences() {
    for (const PendingRef& ref : pending_) {
        std::string path = ref.value.begin()->get<std::string>();
        SceneObject* target = ResolvePath(ref, path);
        if (!target) {
            ref.ctx.Fail("dangling reference " + ref.value.dump() + ": no such object");
        }
        *ref.target = ObjectRef(target);
    }
    pending_.clear();
    for (auto& [ctx, check] : checks_) {
        check(ctx);
    }
    checks_.clear();
}

} // namespace ph
