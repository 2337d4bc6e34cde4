/*
 * Runs one colouring screen: it builds a numbered palette from the model's materials, turns taps
 * into painted slots and ends with a celebration. OnStart works in a fixed order, because the
 * model's colours must be read before its slots are whitened, and saved rows are applied after
 * that. Painting spans frames: PaintPart hands a tap's rows to the database thread, and
 * LandSavedTap later changes the colours, the progress and id. savingTap keeps one save in flight
 * at a time, with tapsWaiting as its queue. When no palette button is left, PlayCelebrate stores
 * the completion, then calls Celebrate.
 */
#include "colouring/GameManager.h"

#include "colouring/ButtonX.h"
#include "colouring/ColouringNames.h"
#include "colouring/FirstSceneGuide.h"
#include "colouring/HintMarker.h"
#include "colouring/PartNumbers.h"
#include "colouring/TapHelp.h"
#include "database/DbThread.h"
#include "database/DbTransaction.h"
#include "database/DbUse.h"
#include "database/GameDatabase.h"
#include "database/SaveFailures.h"
#include "platform/3d/Animation.h"
#include "platform/3d/Camera.h"
#include "platform/3d/Collider.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/ParticleEffect.h"
#include "platform/3d/RayCast.h"
#include "platform/ads/AdsObject.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/storage/BuiltInResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPointerEvents.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace ph {

namespace {

constexpr const char* kPaintSound = "Sounds/DM-CGS-32";
constexpr float kButtonPitch = 140.0f; // canvas units per palette button
// An upper limit: Celebrate plays fewer when fewer tagged objects exist.
constexpr int kCelebrationParticles = 5;
constexpr float kTurnDegreesPerSecond = 5.0f;
constexpr std::int32_t kFirstCompletionCoins = 300;
constexpr float kCompletionRetrySeconds = 1.0f; // between tries of a failed completion write

// The palette button's parts, in depth-first order of its hierarchy.
Text* NumberLabel(SceneObject& button) {
    return button.GetFirstInChildren<Text>();
}
// The index is a contract with the button template: ButtonGetColor and DeleteUsedButton use image
// 2 as the colour swatch, AdvanceProgress uses image 1 as the fill. These callers dereference the
// result directly, so a template needs at least three images in that order.
Image* ImageAt(SceneObject& button, std::size_t index) {
    auto images = button.GetInChildren<Image>();
    return index < images.size() ? images[index] : nullptr;
}

// A null object or one without a Text is skipped silently, so a screen may go without a progress
// label.
void SetText(SceneObject* object, const std::string& text) {
    if (Text* label = object ? object->Get<Text>() : nullptr) {
        label->text = text;
    }
}

} // namespace

std::string GameManager::ProgressText(float percent) {
    // Two decimals, so 33.3333 gives "33.33%". Even the largest float, 39 digits before the point,
    // fits in 64 characters.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(percent));
    return text;
}

// Lists what OnStart and Celebrate later fetch with GetByTag or Require, so that a gap is reported
// as a need. The check at the end walks the object tree and answers with an empty string when the
// scene is fit, or with the message to show.
ScreenNeeds GameManager::Needs(const std::string& screenName) const {
    ScreenNeeds needs;
    needs.tags = {ColouringNames::kScene, ColouringNames::kButtonContent,
                  ColouringNames::kCompleteFirst, ColouringNames::kCompleteNotFirst};
    if (screenName == GameDatabase::kGuideScene) {
        needs.components.push_back(FirstSceneGuide::kTypeName); // the guide's first step
    }
    if (!buttonTemplate) {
        needs.missingSettings.push_back("buttonTemplate");
    }
    // A scene with nothing to paint would finish as it opens, and pay.
    needs.checks.push_back([](const std::vector<const SceneObject*>& roots) -> std::string {
        // An explicit stack replaces recursion. The first object met with the scene tag decides
        // the answer, since both outcomes below return.
        std::vector<const SceneObject*> walk(roots.begin(), roots.end());
        while (!walk.empty()) {
            const SceneObject* object = walk.back();
            walk.pop_back();
            if (object->tag == ColouringNames::kScene) {
                // The parts the palette is built from: the animated twin is not one.
                std::vector<const SceneObject*> parts{object};
                while (!parts.empty()) {
                    const SceneObject* part = parts.back();
                    parts.pop_back();
                    if (part->tag == ColouringNames::kAnimalsAnimation) {
                        // Skipping before the children are pushed leaves out the twin's whole
                        // subtree, not just its root.
                        continue;
                    }
                    const auto* renderer = part->Get<MeshRenderer>();
                    if (renderer && !renderer->materials.empty()) {
                        // One paintable part is enough: allColornumber will then be above zero,
                        // which the divisions by it in LoadProgressSlider and AdvanceProgress rely
                        // on.
                        return "";
                    }
                    parts.insert(parts.end(), part->children().begin(), part->children().end());
                }
                return "the model tagged '" + std::string(ColouringNames::kScene) + "' ('" +
                       object->name +
                       "') has nothing to paint: no part with a material slot (no mesh of "
                       "triangles)";
            }
            walk.insert(walk.end(), object->children().begin(), object->children().end());
        }
        return ""; // the missing tag is reported by its own need
    });
    return needs;
}

DbUse GameManager::CreateDataBase() {
    // For use on the frame side only. The jobs given to DbThread construct their own DbUse and do
    // not touch these two members.
    return DbUse(chapterDBPath, chapterDB);
}

// [SECTION] Set-up

void GameManager::OnLoad() {
    aud = object().Add<AudioSource>();
    aud->playOnLoad = false;
    aud->clip = BuiltInResources::Load<AudioClip>(kPaintSound);
    if (!aud->clip) {
        // A missing clip is only logged: the screen stays playable without its sound.
        Log::Warning(std::string("the paint sound ") + kPaintSound + " is missing");
    }
    AdsObject::CloneIfMissing(engine(), adsObjectTemplate);
    if (!object().Get<PartNumbers>()) {
        object().Add<PartNumbers>();
    }
}

void GameManager::OnStart() {
    // Until the whole set-up has run, id and the palette may be wrong: painting
    // and the completion are refused (see PaintingRefused).
    setUpDone = false;
    // The sequence below matters. GetColor and ButtonGetColor read the slots' colours, DeleteColor
    // then whitens them, and the saved rows are put back last. An exception anywhere on the way
    // leaves setUpDone false.
    Engine& e = engine();
    animalsNoColor = e.FindByTag(ColouringNames::kAnimalsNoColor);
    if (animalsNoColor) {
        // The still model may come from the animated twin's file, clip and all:
        // it stays in the pose the file rests in (the clip's first frame).
        for (Animation* clip : animalsNoColor->GetInChildren<Animation>(true)) {
            clip->Stop();
            clip->enabled = false;
        }
    }
    animalsAnimation = e.FindByTag(ColouringNames::kAnimalsAnimation);
    if (animalsAnimation) {
        // The twin is switched off before the parts are gathered, and stays so until Celebrate
        // activates it.
        animalsAnimation->Deactivate();
    }
    allObject = &e.GetByTag(ColouringNames::kScene);
    std::vector<MeshRenderer*> parts = allObject->GetInChildren<MeshRenderer>();
    allMeshRenderer.assign(parts.begin(), parts.end());
    allMaterials.clear();
    allColors.clear();
    // Templates left unset are skipped. The cloning comes before the lookups of the progress bar,
    // the progress text and the button container, so objects that arrive with a clone can be found
    // by their tags.
    for (ObjectRef* t :
         {&mainCanvas, &directionalLight, &mainCamera, &tipsCanvas, &celebrationParticle}) {
        if (*t) {
            e.Clone(**t);
        }
    }
    // GetColor only adds to this count, so it must start from zero here.
    allColornumber = 0;
    progressSlider = e.FindByTag(ColouringNames::kProgressBar);
    progressText = e.FindByTag(ColouringNames::kProgressText);
    numcent = 0;
    sceneName = e.activeScreenName();
    objectMeshNameOfDB.clear();
    materialsNameOfDB.clear();

    GetColor();
    CreateColorButtons();
    ButtonGetColor();
    DeleteColor();
    if (sceneName == GameDatabase::kGuideScene) {
        object().Require<FirstSceneGuide>().GuildeStepOneLoad();
    }
    // Besides answering, this call sets id and savedRowCount, so it has to run on every start,
    // even for a scene without saved rows.
    if (!IsTableEmpty()) {
        GetDataToObject();
        LoadColorToObject();
        DeleteUsedButton();
        LoadProgressSlider();
    }
    setUpDone = true;
}

void GameManager::GetColor() {
    ForEachLive(allMeshRenderer, [this](MeshRenderer& part) {
        // Slots are counted before duplicates are dropped: allColornumber is the number of slots
        // to paint, not the number of colours.
        for (std::size_t slot = 0; slot < part.materials.size(); ++slot) {
            allMaterials.emplace_back(part, slot);
            ++allColornumber;
        }
    });
    // Keep the first occurrence of each material name, in order.
    for (std::size_t i = 0; i < allMaterials.size(); ++i) {
        // Running from the end means an erase shifts only entries already compared. For example,
        // Red, Blue, Red, Green becomes Red, Blue, Green, while allColornumber stays 4.
        for (std::size_t j = allMaterials.size() - 1; j > i; --j) {
            if (allMaterials[j]->name == allMaterials[i]->name) {
                allMaterials.erase(allMaterials.begin() + static_cast<std::ptrdiff_t>(j));
            }
        }
        // Copied by value, because DeleteColor whitens the slots afterwards. allColors[i] belongs
        // to allMaterials[i]; LoadColorToObject and DeleteUsedButton depend on the two lists
        // sharing their indices.
        allColors.push_back(allMaterials[i]->color);
    }
}

// Makes one button per distinct material name. The clones are still blank: ButtonGetColor finds
// them by tag and fills them in.
void GameManager::CreateColorButtons() {
    SceneObject& container = engine().GetByTag(ColouringNames::kButtonContent);
    std::size_t n = allMaterials.size();
    for (std::size_t i = 0; i < n; ++i) {
        engine().Clone(*buttonTemplate, &container);
    }
    auto& rect = container.Require<UiRect>();
    // Sizes the scrolling content to its buttons: 10 colours need 1400 units, so the offset is
    // 1400 minus the reference width. It turns negative when the buttons take less than the
    // screen's width. The vertical offset is kept.
    rect.upperRightOffset = Vec2(kButtonPitch * static_cast<float>(n) - Canvas::kReferenceWidth,
                                 rect.upperRightOffset.y);
}

// Pairs the buttons with the palette by position: the k-th button found gets number k + 1 and the
// colour of material k. It must run before DeleteColor, because it reads the colour from the
// material itself and not from allColors.
void GameManager::ButtonGetColor() {
    std::vector<SceneObject*> found = engine().FindAllByTag(ColouringNames::kColorButton);
    buttons.assign(found.begin(), found.end());
    for (std::size_t k = 0; k < found.size(); ++k) {
        NumberLabel(*found[k])->text = std::to_string(k + 1);
        if (k < allMaterials.size()) {
            ImageAt(*found[k], 2)->color = allMaterials[k]->color;
        }
    }
}

// White is the state "not coloured", so this resets the whole model to unpainted.
// LoadColorToObject then brings back what was saved.
void GameManager::DeleteColor() {
    ForEachLive(allMeshRenderer, [](MeshRenderer& part) {
        for (Material& slot : part.materials) {
            slot.color = Color::White();
        }
    });
}

// [SECTION] Restoring saved progress

bool GameManager::IsTableEmpty() {
    DbUse use = CreateDataBase();
    DbReader& reader = use->SelectCount(sceneName);
    reader.Read();
    std::int32_t count = reader.GetInt32(0);
    bool empty = count == 0;
    savedRowCount = count;
    // An empty table starts its ids at 0.
    id = empty ? 0 : NextRowId(*use, count);
    return empty;
}

std::int32_t GameManager::NextRowId(DbAccess& db, std::int32_t rows) {
    // After the largest id, not at the row count: a table whose ids repeat (or
    // skip) must never get a new row with an id it holds already.
    std::string column(GameDatabase::kIdColumn);
    // COALESCE turns the NULL that MAX gives for an empty table into -1, which makes the next id
    // 0. With ids 0, 1, 1 and 5 the next is 6, and 3 distinct ids against 4 rows trigger the
    // warning below.
    DbReader& reader = db.ExecuteQuery("SELECT COALESCE(MAX(" + column + "), -1), COUNT(DISTINCT " +
                                       column + ") FROM " + sceneName);
    reader.Read();
    // The sum is made in 64 bits, so a largest id of INT32_MAX is caught below and does not wrap
    // round.
    std::int64_t next = reader.GetInt64(0) + 1;
    std::int64_t distinct = reader.GetInt64(1);
    if (next > INT32_MAX) {
        // The exception leaves OnStart before setUpDone is set, so PaintingRefused turns taps away
        // for this visit.
        throw std::runtime_error("table " + sceneName + " has no row id left after " +
                                 std::to_string(next - 1));
    }
    if (distinct < rows) {
        Log::Warning("table " + sceneName + " holds a duplicated id (" + std::to_string(rows) +
                     " rows, " + std::to_string(distinct) +
                     " distinct ids); new rows take ids from " + std::to_string(next));
    }
    // If all stored ids are negative the sum may be too: a largest id of -7 gives -6, which is
    // raised to 0.
    return static_cast<std::int32_t>(std::max<std::int64_t>(next, 0));
}

// Reads just the rows in the coloured state. The completion row has another state and so does not
// count as a painted slot in LoadProgressSlider.
void GameManager::GetDataToObject() {
    DbUse use = CreateDataBase();
    DbReader& reader = use->Select(sceneName, GameDatabase::kStateColumn, "=",
                                   std::to_string(GameDatabase::kStateColoured));
    // savedRowCount covers rows of all states, so it may reserve a little more than needed. Entry
    // k of both lists comes from the same row.
    objectMeshNameOfDB.reserve(static_cast<std::size_t>(savedRowCount));
    materialsNameOfDB.reserve(static_cast<std::size_t>(savedRowCount));
    while (reader.Read()) {
        objectMeshNameOfDB.push_back(reader.GetString(GameDatabase::kObjectColumn));
        materialsNameOfDB.push_back(reader.GetString(GameDatabase::kMaterialColumn));
    }
}

void GameManager::LoadColorToObject() {
    // A slot named in a saved row takes the palette colour of the first
    // material of its name; the rows and the palette are looked up by name.
    struct PairHash {
        std::size_t operator()(const std::pair<std::string_view, std::string_view>& p) const {
            std::hash<std::string_view> h;
            // Multiplying one half by 31 makes the order count, so a part and a material with
            // swapped names do not collide by design.
            return h(p.first) * 31 + h(p.second);
        }
    };
    // The keys are views into objectMeshNameOfDB and materialsNameOfDB: neither list may change
    // while this set is in use.
    std::unordered_set<std::pair<std::string_view, std::string_view>, PairHash> saved;
    saved.reserve(objectMeshNameOfDB.size());
    for (std::size_t k = 0; k < objectMeshNameOfDB.size(); ++k) {
        saved.emplace(objectMeshNameOfDB[k], materialsNameOfDB[k]);
    }
    std::unordered_map<std::string_view, std::size_t> firstOfName;
    for (std::size_t i = 0; i < allMaterials.size(); ++i) {
        firstOfName.emplace(allMaterials[i]->name, i);
    }
    ForEachLive(allMeshRenderer, [&](MeshRenderer& part) {
        bool allColoured = true;
        const std::string& partName = part.object().name;
        for (Material& slot : part.materials) {
            // Matching is by the pair of part name and material name, so slots that share both
            // names are restored together by a single row.
            if (saved.count({partName, slot.name}) > 0) {
                if (auto it = firstOfName.find(slot.name); it != firstOfName.end()) {
                    // The colour comes from allColors, since the materials themselves are white by
                    // now.
                    slot.color = allColors[it->second];
                }
            }
            allColoured = allColoured && !ColorMatch(slot.color, Color::White());
        }
        // Applies the rule of DisableIfAllColoured to the restored parts. A part without slots
        // also ends up here, as its loop never clears the flag.
        if (allColoured) {
            if (auto* collider = part.object().Get<Collider>()) {
                collider->enabled = false;
            }
        }
    });
}

// Pass null as materialName to accept slots of any material. Parts that no longer exist are
// skipped.
bool GameManager::AnySlotMatches(const Color& colour, const std::string* materialName) const {
    for (const ComponentRef<MeshRenderer>& ref : allMeshRenderer) {
        const MeshRenderer* part = ref.get();
        for (std::size_t i = 0; part && i < part->materials.size(); ++i) {
            const Material& slot = part->materials[i];
            if (ColorMatch(slot.color, colour) && (!materialName || slot.name == *materialName)) {
                return true; // the first match answers (asked on every tap)
            }
        }
    }
    return false;
}

// Drops the buttons of colours completed on earlier visits. It reads the slots' present colours,
// so it must follow LoadColorToObject. If a material has three slots and all three were restored,
// its name is missing from whiteLeft and its button goes.
void GameManager::DeleteUsedButton() {
    // The material names that still have a white slot, in one walk of the slots.
    std::unordered_set<std::string_view> whiteLeft;
    for (const ComponentRef<MeshRenderer>& partRef : allMeshRenderer) {
        if (const MeshRenderer* part = partRef.get()) {
            for (const Material& slot : part->materials) {
                if (ColorMatch(slot.color, Color::White())) {
                    whiteLeft.insert(slot.name);
                }
            }
        }
    }
    for (const ObjectRef& ref : buttons) {
        SceneObject* button = ref.get();
        if (!button) {
            continue;
        }
        // The button holds no index into the palette, so its swatch is looked up in allColors.
        // Exact comparison works because ButtonGetColor copied the same value the palette holds.
        Color swatch = ImageAt(*button, 2)->color;
        std::size_t i = 0;
        while (i < allColors.size() && !ColorExactlyEqual(allColors[i], swatch)) {
            ++i;
        }
        if (i == allColors.size()) {
            Log::Error("palette button '" + button->name + "' has a colour " + ToString(swatch) +
                       " that is not in the palette");
            continue;
        }
        if (whiteLeft.count(allMaterials[i]->name) == 0) {
            engine().Destroy(button);
        }
    }
}

// The label and the slider are each optional; numcent is updated whether or not they exist.
void GameManager::ShowProgress() {
    SetText(progressText.get(), ProgressText(numcent));
    if (Slider* slider = progressSlider ? progressSlider->Get<Slider>() : nullptr) {
        slider->SetValue(numcent);
    }
}

void GameManager::LoadProgressSlider() {
    // Each saved row is worth one slot: with 40 slots and 10 rows, 2.5 times 10 gives 25 percent.
    numcent = (100.0f / static_cast<float>(allColornumber)) *
              static_cast<float>(objectMeshNameOfDB.size());
    ShowProgress();
}

// [SECTION] Each frame

void GameManager::OnUpdate() {
    // Painting goes first, so a save that lands in this frame is already shown and cleared from
    // savingTap when PlayCelebrate tests it.
    GiveColorToObject();
    PlayCelebrate();
}

void GameManager::GiveColorToObject() {
    // A tap is shown painted in the first frame after its rows reached the
    // disk; until then the frames go on and later taps wait their turn.
    LandSavedTap();
    // The touch is tested first, so a refusal is logged only when somebody actually taps.
    if (OneTouchBegan() && !PaintingRefused()) {
        if (Collider* tapped = TappedPart()) {
            ObjectRef part(&tapped->object());
            // A part already being saved or queued is not queued again. Its slots stay grey until
            // the save lands, so a second tap would otherwise write the same rows twice.
            bool waiting =
                (savingTap && savingTap->part == part) ||
                std::find(tapsWaiting.begin(), tapsWaiting.end(), part) != tapsWaiting.end();
            if (!waiting) {
                tapsWaiting.push_back(part);
            }
        }
    }
    // Takes parts in the order they were tapped. PaintPart sets savingTap when it has rows to
    // write, which ends the loop; a part with nothing to paint leaves it unset, and the next one
    // is tried in the same frame.
    while (!savingTap && !tapsWaiting.empty()) {
        ObjectRef part = tapsWaiting.front();
        tapsWaiting.erase(tapsWaiting.begin());
        // The part may have been destroyed while it waited; it is then dropped.
        if (SceneObject* o = part.get()) {
            PaintPart(*o);
        }
    }
}

// Call it only after OneTouchBegan has returned true, since it reads touch 0. The result is null
// when the ray meets nothing and no grey part is near.
Collider* GameManager::TappedPart() {
    RayHit hit;
    Collider* tapped = PartUnderPointer(hit) ? hit.collider : nullptr;
    const MeshRenderer* renderer = tapped ? tapped->object().Get<MeshRenderer>() : nullptr;
    // The ray first; when it meets no grey part, the grey part nearest the tap
    // within a fingertip (the missed ray's part otherwise, which paints nothing).
    // Not for a tap on a control: that tap is the control's.
    if ((!renderer || !TapHelp::IsGrey(*renderer)) &&
        !UiPointerEvents::Of(engine()).IsPointerOverUI(engine().input.GetTouch(0).fingerId)) {
        if (Collider* near = TapHelp::NearestGreyPart(engine(), allMeshRenderer,
                                                      engine().input.pointerPosition())) {
            tapped = near;
        }
    }
    return tapped;
}

void GameManager::PaintPart(SceneObject& part) {
    auto* renderer = part.Get<MeshRenderer>();
    auto* collider = part.Get<Collider>();
    if (!renderer || renderer->materials.empty()) {
        if (collider) {
            // With no slots there is nothing that could ever be painted, so the part stops taking
            // taps.
            collider->enabled = false;
        }
        return;
    }
    std::vector<Paint> paints = SlotsToPaint(*renderer);
    // No grey slot with a matching button: the part is either finished or waiting for another
    // colour to be selected.
    if (paints.empty()) {
        DisableIfAllColoured(part);
        return;
    }
    // The rows first, all of the tap in one transaction, on the database
    // thread: a slot is shown painted only once it is saved, and a crash never
    // keeps half a tap. A failed save leaves the slots grey, the fill and the
    // progress as they were and the collider on, so a later tap can try again.
    SavingTap saving;
    saving.part = &part;
    // Counts on a copy; id itself moves only when the save succeeds. With id 12 and three slots
    // the rows take 12, 13 and 14, and nextId ends at 15.
    saving.nextId = id;
    std::vector<std::string> materials;
    for (const Paint& p : paints) {
        saving.slots.push_back(p.slot);
        saving.buttons.emplace_back(p.button);
        materials.push_back(renderer->materials[p.slot].name);
        ++saving.nextId;
    }
    saving.materials = materials;
    // Everything the job needs is captured by value, and this is not captured: the job runs on
    // another thread while frames go on changing the scene and these members.
    saving.job = DbThread::Run([table = sceneName, partName = part.name, materials, first = id] {
        DbUse use;
        // The slots of one part are saved together or not at all.
        std::optional<DbTransaction> transaction;
        // A single insert is atomic by itself, so the transaction is opened only for two or more
        // rows.
        if (materials.size() > 1) {
            transaction.emplace(*use, "the painted slots");
        }
        std::int32_t next = first;
        for (const std::string& material : materials) {
            GameDatabase::InsertSceneRow(*use, table, next, partName, material,
                                         GameDatabase::kStateColoured);
            ++next;
        }
        if (transaction) {
            transaction->Commit();
        }
    });
    // From here on GiveColorToObject starts no further save and Animating asks for every frame,
    // until LandSavedTap clears this.
    savingTap = std::move(saving);
}

void GameManager::LandSavedTap() {
    if (!savingTap || !savingTap->job->Done()) {
        return;
    }
    // Taken out and cleared before anything else, so that each return below, the failure included,
    // lets the next waiting tap start.
    SavingTap saved = std::move(*savingTap);
    savingTap.reset();
    SceneObject* part = saved.part.get();
    if (!saved.job->Error().empty()) {
        std::string names;
        for (const std::string& material : saved.materials) {
            names += (names.empty() ? "" : ", ") + material;
        }
        lastSaveError = "cannot save the painted slot" +
                        std::string(saved.materials.size() > 1 ? "s " : " ") + names + " of '" +
                        (part ? part->name : std::string("?")) + "' in table " + sceneName + ": " +
                        saved.job->Error();
        Log::Error(lastSaveError);
        SaveFailures::Record(lastSaveError);
        return;
    }
    // Advanced before the part is checked: the rows are stored even if the part has vanished, so
    // their ids are used up.
    id = saved.nextId;
    auto* renderer = part ? part->Get<MeshRenderer>() : nullptr;
    if (!renderer) {
        return;
    }
    SceneObject* finished = nullptr;
    for (std::size_t i = 0; i < saved.slots.size(); ++i) {
        SceneObject* button = saved.buttons[i].get();
        auto* x = button ? button->Get<ButtonX>() : nullptr;
        // Frames have passed since the tap, so the button, its ButtonX and the slot index are all
        // checked again before use.
        if (!x || saved.slots[i] >= renderer->materials.size()) {
            continue;
        }
        renderer->materials[saved.slots[i]].color = x->colorOfButton;
        RemoveHintMarkers(*renderer);
        AdvanceProgress({saved.slots[i], button, x});
        // Tested after each slot. When a tap paints the last two grey slots, the first leaves one
        // grey and the button stays; the second leaves none and the button is removed.
        if (RemoveButtonIfFinished(*button)) {
            finished = button;
        }
    }
    DisableIfAllColoured(*part);
    // Last: the next colour greys its slots, which are not painted ones.
    if (finished) {
        SelectNextColour(*finished);
    }
}

// A part with slots in two colours stays tappable after the first is painted, because the slots of
// the other are still white.
void GameManager::DisableIfAllColoured(SceneObject& part) {
    auto* renderer = part.Get<MeshRenderer>();
    auto* collider = part.Get<Collider>();
    if (!renderer || !collider) {
        return;
    }
    bool allColoured = true;
    for (const Material& slot : renderer->materials) {
        allColoured = allColoured && !ColorMatch(slot.color, Color::White());
    }
    if (allColoured) {
        collider->enabled = false;
    }
}

bool GameManager::OneTouchBegan() const {
    const Input& input = engine().input;
    // Exactly one finger must be down, so a gesture with two fingers does not paint. The count is
    // tested before touch 0 is read.
    return input.primaryAction() != 0 && input.touchCount() == 1 &&
           input.GetTouch(0).phase == TouchPhase::Began;
}

bool GameManager::PartUnderPointer(RayHit& hit) const {
    Engine& e = engine();
    Camera* camera = Camera::Main(e);
    // Without a main camera the answer is false and hit is left as it was.
    return camera && CastRay(e, camera->ScreenPointToRay(e.input.pointerPosition()), hit);
}

// Also refreshes the buttons member. Grey picks out the slots of the selected colour; the button
// is then found by material name, not by colour.
std::vector<GameManager::Paint> GameManager::SlotsToPaint(const MeshRenderer& renderer) {
    std::vector<Paint> paints;
    std::vector<SceneObject*> alive = engine().FindAllByTag(ColouringNames::kColorButton);
    buttons.assign(alive.begin(), alive.end());
    for (std::size_t j = 0; j < renderer.materials.size(); ++j) {
        const Material& slot = renderer.materials[j];
        if (!ColorMatch(slot.color, Color::Grey())) {
            continue;
        }
        for (SceneObject* button : alive) {
            auto* x = button->Get<ButtonX>();
            // Buttons without a ButtonX or without a material yet are passed over.
            if (x && x->colorToMaterial && x->colorToMaterial->name == slot.name) {
                paints.push_back({j, button, x});
            }
        }
    }
    return paints;
}

// A marker has no link to its part here, so it is recognised by standing at the position
// HintMarker computes for that part. Without a point canvas there is nothing to remove.
void GameManager::RemoveHintMarkers(const MeshRenderer& part) {
    Engine& e = engine();
    SceneObject* pointCanvas = e.FindByTag(ColouringNames::kPointCanvas);
    if (!pointCanvas) {
        return;
    }
    Vec3 over = HintMarker::PositionOver(part);
    std::vector<SceneObject*> markers;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        for (SceneObject* child : o.children()) {
            // An inactive child is skipped together with everything below it.
            if (child->activeWithParents()) {
                markers.push_back(child);
                collect(*child);
            }
        }
    };
    collect(*pointCanvas);
    // Destroying starts only after the walk is over, so the tree is not altered while its children
    // are being iterated.
    for (SceneObject* marker : markers) {
        if (PositionMatch(marker->transform.position(), over)) {
            e.Destroy(marker);
        }
    }
}

void GameManager::AdvanceProgress(const Paint& p) {
    Image* fill = ImageAt(*p.button, 1);
    // progressOfOneColor is the share of one slot in this button's colour, added to the fill once
    // per painted slot.
    fill->SetFillAmount(fill->fillAmount() + p.x->progressOfOneColor);
    if (aud) {
        aud->Play();
    }
    // One slot's share of the whole model: with 40 slots each adds 2.5 percent, the same weight
    // LoadProgressSlider gives a saved row.
    numcent = numcent + 100.0f / static_cast<float>(allColornumber);
    ShowProgress();
}

bool GameManager::RemoveButtonIfFinished(SceneObject& button) {
    colorOutOrNot = true;
    // Any material counts, because only slots of the selected colour are grey. No grey left
    // anywhere means that this colour is done.
    if (AnySlotMatches(Color::Grey(), nullptr)) {
        colorOutOrNot = false;
    }
    if (colorOutOrNot) {
        engine().Destroy(&button); // the colour is finished
    }
    return colorOutOrNot;
}

void GameManager::SelectNextColour(const SceneObject& finished) {
    // The palette button after the finished one (round to the first), as if
    // the player had tapped it: its parts turn grey at once.
    std::vector<SceneObject*> palette = engine().FindAllByTag(ColouringNames::kColorButton);
    std::vector<SceneObject*> open;
    std::size_t after = 0;
    for (SceneObject* b : palette) {
        if (b == &finished) {
            // The number of open buttons before the finished one is also the index of its
            // successor in open. For A, B, C, D with C finished, open is A, B, D and after is 2,
            // which picks D. With D finished, after is 3, and 3 % 3 goes round to A.
            after = open.size();
        } else if (!b->pendingDestroy()) {
            open.push_back(b);
        }
    }
    if (open.empty()) {
        return; // the last colour: the celebration follows
    }
    if (Button* button = open[after % open.size()]->Get<Button>()) {
        button->Click();
    }
}

bool GameManager::PaintingRefused() {
    if (setUpDone) {
        return false;
    }
    if (!refusalLogged) {
        // Keeps further taps of a refused visit from logging and recording the same message again.
        refusalLogged = true;
        lastSaveError = "painting is refused for this visit: the set-up of '" + sceneName +
                        "' did not finish, so its saved progress and next row id are unknown";
        Log::Error(lastSaveError);
        SaveFailures::Record(lastSaveError);
    }
    return true;
}

void GameManager::RecordCompletion() {
    // Shared by the job and this object. The job writes it before it is done, and PlayCelebrate
    // reads it only after Done with no error, so the two threads do not use it at once.
    auto first = std::make_shared<bool>(false);
    completionFirst = first;
    // id can serve as the row's id because PlayCelebrate calls this only when no tap is being
    // saved, so no other insert is about to take the same number.
    completionJob = DbThread::Run([table = sceneName, row = id, first] {
        DbUse use;
        DbReader& reader = use->SelectCount(table, GameDatabase::kStateColumn,
                                            std::to_string(GameDatabase::kStateFinished));
        reader.Read();
        std::int32_t completions = reader.GetInt32(0);
        // On later completions nothing is written and no coins are added; the job then only
        // reports that it was not the first.
        if (completions == 0) {
            // The completion row and the coins go in one transaction, so a crash
            // between them can never record the scene as completed without paying.
            DbTransaction transaction(*use, "the completion");
            GameDatabase::InsertSceneRow(*use, table, row, GameDatabase::kFinishedName,
                                         GameDatabase::kFinishedName, GameDatabase::kStateFinished);
            GameDatabase::AddGold(*use, kFirstCompletionCoins);
            transaction.Commit();
        }
        *first = completions == 0;
    });
}

void GameManager::PlayCelebrate() {
    Engine& e = engine();
    // setUpDone matters here: if the set-up broke off before the buttons were made, their absence
    // would look like a finished picture. A save in flight also holds the completion back.
    if (!celeParticlesOrNot && setUpDone && !savingTap &&
        !e.FindByTag(ColouringNames::kColorButton)) {
        // Celebrated only once the completion is stored: a failed write keeps the
        // scene as it is (home button included) and is tried again later.
        if (completionJob && completionJob->Done()) {
            std::shared_ptr<const DbThread::Job> job = std::move(completionJob);
            // Cleared on success and failure alike, so that after a failure the branch below can
            // start a new job.
            completionJob.reset();
            if (job->Error().empty()) {
                Celebrate(*completionFirst);
            } else {
                lastSaveError =
                    "cannot record the completion of " + sceneName + ": " + job->Error();
                Log::Error(lastSaveError + "; trying again in a second");
                SaveFailures::Record(
                    lastSaveError); // a retry failing alike is not a second failure
                completionRetrySeconds = kCompletionRetrySeconds;
            }
        } else if (!completionJob) {
            // Reached only when no job exists; while one is running neither branch acts. The
            // countdown starts at 0, so the first try begins at once, and a failure sets it to one
            // second of real time.
            completionRetrySeconds -= e.time.realSeconds;
            if (completionRetrySeconds <= 0) {
                RecordCompletion();
            }
        }
    }
    if (celeParticlesOrNot && allObject) {
        // At 5 degrees per second a full turn takes 72 seconds of game time. It goes on for as
        // long as the screen is open.
        allObject->transform.Rotate(kUp, kTurnDegreesPerSecond * e.time.gameSeconds);
    }
}

void GameManager::Celebrate(bool firstCompletion) {
    Engine& e = engine();
    std::vector<SceneObject*> particles = e.FindAllByTag(ColouringNames::kCelebrationParticle);
    for (std::size_t i = 0; i < particles.size() && i < kCelebrationParticles; ++i) {
        if (auto* effect = particles[i]->GetFirstInChildren<ParticleEffect>()) {
            effect->Play();
        }
    }
    // Swaps the still model for its animated twin; either may be absent.
    if (animalsNoColor) {
        animalsNoColor->Deactivate();
    }
    if (animalsAnimation) {
        animalsAnimation->Activate();
    }
    if (SceneObject* point = e.FindByName(ColouringNames::kPoint)) {
        if (auto* image = point->Get<Image>()) {
            // Only the picture and the label are hidden; the object itself stays active.
            image->enabled = false;
        }
        if (auto* label = point->GetFirstInChildren<Text>()) {
            label->enabled = false;
        }
    }
    for (const char* name : {ColouringNames::kHomeButton, ColouringNames::kScrollview}) {
        if (SceneObject* o = e.FindByName(name)) {
            o->Deactivate();
        }
    }
    // Stops PlayCelebrate from recording or celebrating again and starts the turning of the model.
    celeParticlesOrNot = true;
    if (firstCompletion) {
        auto& panel = e.GetByTag(ColouringNames::kCompleteFirst).Require<UiRect>();
        // The two panels slide in opposite directions, each by one reference width; only the first
        // completion shows this one.
        panel.Slide(Canvas::kReferenceWidth);
    } else {
        auto& panel = e.GetByTag(ColouringNames::kCompleteNotFirst).Require<UiRect>();
        panel.Slide(-Canvas::kReferenceWidth);
    }
}

} // namespace ph
