#pragma once
// Controller of a colouring screen. On load it prepares the paint sound and the
// ads object; on start it gathers the model's parts, builds the palette and its
// buttons, whitens the model and restores the slots saved on earlier visits.
// Each frame it paints a tapped grey part (GiveColorToObject) and, once no
// palette button is left, celebrates (PlayCelebrate).
//
// A slot's colour is its colouring state: white = not coloured, grey = not
// coloured and of the selected colour, anything else = coloured.

#include "database/DbAccess.h"
#include "database/DbThread.h"
#include "database/DbUse.h"
#include "platform/3d/MaterialRef.h"
#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/ObjectRef.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ph {

class AudioSource;
class ButtonX;
class Collider;
class Material;
class MeshRenderer;
class SceneObject;
struct RayHit;

// The colouring controller's settings: what a clone copies.
class GameManagerSettings : public Behaviour {
    // Field and operation names are fixed by the game's design; do not rename.
public:
    ObjectRef mainCanvas;          // template cloned on start
    ObjectRef tipsCanvas;          // template cloned on start
    ObjectRef directionalLight;    // template cloned on start
    ObjectRef celebrationParticle; // template cloned on start
    ObjectRef mainCamera;          // template cloned on start
    ObjectRef buttonTemplate;      // template of one palette button
    ObjectRef adsObjectTemplate;   // template of the ads object

protected:
    GameManagerSettings() = default;
};

class GameManager : public GameManagerSettings {
    // Field and operation names are fixed by the game's design; do not rename.
    PH_COMPONENT(GameManager)
public:
    GameManager() = default;
    // Clones copy the settings; the state is rebuilt on start.
    GameManager(const GameManager& other) : GameManagerSettings(other) {}

    void OnLoad() override;
    void OnStart() override;
    void OnUpdate() override;
    // While a tap or the completion is being saved on the database thread,
    // every frame is needed: the first one after the commit shows it.
    bool Animating() const override {
        return savingTap.has_value() || !tapsWaiting.empty() ||
               (completionJob && !completionJob->Done());
    }
    ScreenNeeds Needs(const std::string& screenName) const override;

    ObjectRef allObject;                                     // the model root, tagged "Scene"
    std::vector<ComponentRef<MeshRenderer>> allMeshRenderer; // the parts, depth-first
    std::vector<MaterialRef> oneObjectMaterials;             // scratch: the slots of one part
    std::vector<MaterialRef> allMaterials;       // palette materials (first slot of each name)
    std::vector<Color> allColors;                // palette colours, as the screen opened
    std::vector<ObjectRef> buttons;              // palette buttons as last enumerated
    bool colorOutOrNot = false;                  // scratch of the painting step
    std::int32_t allColornumber = 0;             // total slot count
    ObjectRef progressSlider;                    // tagged "ProgressBar"
    ObjectRef progressText;                      // tagged "ProgressText"
    float numcent = 0;                           // progress in percent
    std::string sceneName;                       // active screen = its scene table
    std::string chapterDBPath;                   // path of the database file
    std::unique_ptr<DbAccess> chapterDB;         // the open connection of a use
    std::vector<std::string> objectMeshNameOfDB; // part names of saved slots
    std::vector<std::string> materialsNameOfDB;  // their material names
    AudioSource* aud = nullptr;                  // the paint sound
    std::int32_t id = 0;                         // id of the next scene-table row
    ObjectRef animalsNoColor;                    // tagged "AnimalsNoColor", or none
    ObjectRef animalsAnimation;                  // tagged "AnimalsAnimation", or none
    bool celeParticlesOrNot = false;             // the celebration has started

    // Why the latest save of this visit failed, or why painting is refused (""
    // while neither): the log line, also read by autoplay to say why it stopped.
    std::string lastSaveError;

    // The progress text of a percentage: "{0:f2}%".
    static std::string ProgressText(float percent);

private:
    // The bootstrap into chapterDBPath and chapterDB, as a scoped use: closed
    // when the returned use goes.
    DbUse CreateDataBase();
    void GetColor();
    void CreateColorButtons();
    void ButtonGetColor();
    void DeleteColor();
    bool IsTableEmpty();
    // The id of the next row of the scene's table of `rows` rows: MAX(id) + 1
    // (a duplicated id is logged). Throws when no 32-bit id is left.
    std::int32_t NextRowId(DbAccess& db, std::int32_t rows);
    void GetDataToObject();
    void LoadColorToObject();
    void DeleteUsedButton();
    void LoadProgressSlider();
    void GiveColorToObject();
    // The steps of a tap on the model, in their order.
    struct Paint {
        std::size_t slot;    // a grey slot of the tapped part
        SceneObject* button; // the palette button of its material
        ButtonX* x;
    };
    bool OneTouchBegan() const;
    bool PartUnderPointer(RayHit& hit) const;
    // The part's grey slots with the palette button of their material, in slot order.
    std::vector<Paint> SlotsToPaint(const MeshRenderer& renderer);
    void RemoveHintMarkers(const MeshRenderer& part);
    // The button's fill, the paint sound and the progress of one painted slot.
    void AdvanceProgress(const Paint& p);
    // Removes the button once no slot is left grey: its colour is finished
    // (true then).
    bool RemoveButtonIfFinished(SceneObject& button);
    // Selects the next colour still to paint after a finished one.
    void SelectNextColour(const SceneObject& finished);
    void PlayCelebrate();
    // The celebration itself, once the completion is stored.
    void Celebrate(bool firstCompletion);
    // The part a tap paints: the one the ray through it meets, or when that
    // is no grey part, the grey part nearest the tap within a fingertip.
    Collider* TappedPart();
    // Starts saving the rows of the slots a tap on the part paints, on the
    // database thread (savingTap); a part with nothing to paint only has its
    // collider checked.
    void PaintPart(SceneObject& part);
    // Once the saving tap's rows are on the disk: paints its slots, advances
    // the fills and the progress and id past the rows; when they could not be
    // written: logged and recorded in SaveFailures, nothing painted, id unchanged.
    void LandSavedTap();
    // Disables the part's collider when none of its slots is white.
    void DisableIfAllColoured(SceneObject& part);
    // Starts counting the completion rows and, on the first completion,
    // storing the row and the coins in one transaction, on the database thread
    // (completionJob; completionFirst says whether it was the first).
    void RecordCompletion();
    // True (logged and recorded in SaveFailures once) while the set-up of this
    // visit has not run to its end: the visit's taps cannot be saved.
    bool PaintingRefused();
    void ShowProgress();
    bool AnySlotMatches(const Color& colour, const std::string* materialName) const;

    bool setUpDone = false;           // OnStart ran to its end
    bool refusalLogged = false;       // the refusal to paint has been logged (and recorded)
    float completionRetrySeconds = 0; // real seconds until the next try of the completion
    std::int32_t savedRowCount = 0;   // rows of the scene's table at the set-up

    // The tap whose rows are being written: its part, the slots it paints with
    // their palette buttons, id after its rows.
    struct SavingTap {
        ObjectRef part;
        std::vector<std::size_t> slots;
        std::vector<ObjectRef> buttons;
        std::vector<std::string> materials;
        std::int32_t nextId = 0;
        std::shared_ptr<const DbThread::Job> job;
    };
    std::optional<SavingTap> savingTap; // = none: no save in flight
    std::vector<ObjectRef> tapsWaiting; // parts tapped while a save was in flight, each once
    std::shared_ptr<const DbThread::Job> completionJob; // the completion being stored
    std::shared_ptr<bool> completionFirst;              // its answer: the first completion
};

} // namespace ph
