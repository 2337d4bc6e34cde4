// Every engine component that screen data can name, with its fields and actions.
// Game behaviours are registered in src/app/GameTypes.cpp.

#include "platform/EngineTypes.h"

#include "platform/ConstantScreenSize.h"
#include "platform/ViewFraming.h"

#include "platform/3d/GltfImporter.h"
#include "platform/ads/AdOverlay.h"
#include "platform/core/Engine.h"
#include "platform/core/ModelImport.h"
#include "platform/ui/UiFades.h"
#include "platform/ui/UiPointerEvents.h"

#include "platform/3d/Animation.h"
#include "platform/3d/Camera.h"
#include "platform/3d/Collider.h"
#include "platform/3d/Light.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/ParticleEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/TypeRegistry.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ShapeLayout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFields.h"
#include "platform/ui/UiRect.h"

namespace ph {

// Has to run before screen data that names these types is loaded. Each Register call yields a
// TypeInfo that the chained Field and Action calls go on filling. The string is the key used in
// screen data, and the member pointer says where the value goes. Changing a string breaks the data
// that uses it, whereas a C++ member can be renamed freely as long as its string stays.
void RegisterEngineTypes() {
    // GltfImporter supplies both the import and the prefetch hook, so this is the place to plug in
    // another model format.
    SetModelImporter(&GltfImporter::Import);
    SetModelPrefetcher(&GltfImporter::Prefetch);

    // [SECTION] Scene and 3D
    TypeRegistry::Register<MeshRenderer>("MeshRenderer")
        .Field("enabled", &MeshRenderer::enabled)
        .Field("mesh", &MeshRenderer::mesh)
        .Field("materials", &MeshRenderer::materials);
    // The collider has a mesh field of its own, apart from the MeshRenderer's, so an object can be
    // hit on a different shape from the one it draws.
    TypeRegistry::Register<Collider>("Collider")
        .Field("enabled", &Collider::enabled)
        .Field("mesh", &Collider::mesh);
    // fieldOfView is in degrees and covers the full vertical angle: ConstantScreenSize::Fit
    // converts it with glm::radians and halves it to get the visible height. The same function
    // takes an object at or before nearClipPlane as not seen.
    TypeRegistry::Register<Camera>("Camera")
        .Field("enabled", &Camera::enabled)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor);
    TypeRegistry::Register<ViewFraming>("ViewFraming").Field("margin", &ViewFraming::margin);
    // screenShare is a fraction, not a percentage: 0.07 means 7 percent of the screen's height,
    // while 7 would mean seven screen heights.
    TypeRegistry::Register<ConstantScreenSize>("ConstantScreenSize")
        .Field("screenShare", &ConstantScreenSize::screenShare);
    // The key is "lightType" because "type" already names the component in screen data.
    TypeRegistry::Register<Light>("Light")
        .Field("enabled", &Light::enabled)
        .Field("lightType", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity);
    // "clips" only carries the imported clips through cloning; screen data cannot set it.
    TypeRegistry::Register<Animation>("Animation")
        .Field("enabled", &Animation::enabled)
        .Field("clips", &Animation::clips)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("loop", &Animation::loop)
        .Field("speed", &Animation::speed);

    // [SECTION] User interface
    // Enumerations take their names ("Filled") or their integer values.
    TypeRegistry::Register<UiRect>("UiRect")
        .Field("lowerLeftAnchor", &UiRect::lowerLeftAnchor)
        .Field("upperRightAnchor", &UiRect::upperRightAnchor)
        .Field("pivot", &UiRect::pivot)
        .Field("lowerLeftOffset", &UiRect::lowerLeftOffset)
        .Field("upperRightOffset", &UiRect::upperRightOffset)
        .Field("slidesByParentWidth", &UiRect::slidesByParentWidth);
    // The chain's result is kept as a reference so that the ui:: helpers can add further fields to
    // this same entry, namely those that need a table of names or a reader of their own.
    TypeInfo& canvas = TypeRegistry::Register<Canvas>("Canvas")
                           .Field("enabled", &Canvas::enabled)
                           .Field("sortingOrder", &Canvas::sortingOrder)
                           .Field("faceCamera", &Canvas::faceCamera);
    // The table ties each name to its enumerator by hand. An enumerator added to RenderMode needs
    // a row here too before data can use it by name.
    ui::AddEnumField(canvas, "renderMode", &Canvas::renderMode,
                     {{"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay},
                      {"WorldSpace", Canvas::RenderMode::WorldSpace}});
    // fillAmount, materialFloats and the two enumerations are left out of this chain and added
    // below, since a plain member pointer is not enough for them.
    TypeInfo& image = TypeRegistry::Register<Image>("Image")
                          .Field("enabled", &Image::enabled)
                          .Field("color", &Image::color)
                          .Field("catchesPointer", &Image::catchesPointer)
                          .Field("fadeWith", &Image::fadeWith)
                          .Field("sprite", &Image::sprite)
                          .Field("fillOrigin", &Image::fillOrigin)
                          .Field("fillClockwise", &Image::fillClockwise)
                          .Field("preserveAspect", &Image::preserveAspect)
                          .Field("material", &Image::material);
    // "type" names the component in screen data, so the image type is "imageType".
    ui::AddEnumField(image, "imageType", &Image::type,
                     {{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}});
    ui::AddEnumField(image, "fillMethod", &Image::fillMethod,
                     {{"Horizontal", Image::FillMethod::Horizontal},
                      {"Vertical", Image::FillMethod::Vertical},
                      {"Radial360", Image::FillMethod::Radial360}});
    // Goes through SetFillAmount instead of writing a member, so loaded values take the same path
    // as values set from code.
    ui::AddField<Image>(image, "fillAmount",
                        [](Image& i, const nlohmann::json& v, LoadContext& ctx) {
                            i.SetFillAmount(detail::ReadFloat(v, ctx));
                        });
    // The parser receives the image's own map as its target and fills it in place.
    ui::AddField<Image>(image, "materialFloats",
                        [](Image& i, const nlohmann::json& v, LoadContext& ctx) {
                            ui::ParseFloatMap(v, i.materialFloats, ctx);
                        });
    // Text and Image are registered separately, so a field that both offer, such as color or
    // catchesPointer, has to be listed in each chain.
    TypeInfo& text = TypeRegistry::Register<Text>("Text")
                         .Field("enabled", &Text::enabled)
                         .Field("color", &Text::color)
                         .Field("catchesPointer", &Text::catchesPointer)
                         .Field("text", &Text::text)
                         .Field("fontSize", &Text::fontSize)
                         .Field("font", &Text::font);
    // The names put the vertical part first and the horizontal part second: "UpperRight" has a
    // row, "RightUpper" has none.
    ui::AddEnumField(text, "alignment", &Text::alignment,
                     {{"UpperLeft", Text::Alignment::UpperLeft},
                      {"UpperCenter", Text::Alignment::UpperCenter},
                      {"UpperRight", Text::Alignment::UpperRight},
                      {"MiddleLeft", Text::Alignment::MiddleLeft},
                      {"MiddleCenter", Text::Alignment::MiddleCenter},
                      {"MiddleRight", Text::Alignment::MiddleRight},
                      {"LowerLeft", Text::Alignment::LowerLeft},
                      {"LowerCenter", Text::Alignment::LowerCenter},
                      {"LowerRight", Text::Alignment::LowerRight}});
    // onClick is a Field and not an Action: data fills in what a click sets off, whereas an Action
    // binds a method, as Play and Stop do for AudioSource.
    TypeRegistry::Register<Button>("Button")
        .Field("enabled", &Button::enabled)
        .Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick);
    // "value" is missing from this chain because it is stored through a setter, added below.
    TypeInfo& slider = TypeRegistry::Register<Slider>("Slider")
                           .Field("enabled", &Slider::enabled)
                           .Field("minValue", &Slider::minValue)
                           .Field("maxValue", &Slider::maxValue)
                           .Field("wholeNumbers", &Slider::wholeNumbers)
                           .Field("interactable", &Slider::interactable)
                           .Field("fillRect", &Slider::fillRect)
                           .Field("handleRect", &Slider::handleRect);
    // Stored as given: reading clamps to the range, whatever order the keys come in.
    ui::AddField<Slider>(slider, "value", [](Slider& s, const nlohmann::json& v, LoadContext& ctx) {
        // Suppose the range is still 0 to 1 when value 5 is read and maxValue 10 follows. Clamping
        // at this point would cut the value to 1 for good, while the raw 5 is still right once the
        // range is complete.
        s.SetRawValue(detail::ReadFloat(v, ctx));
    });
    TypeRegistry::Register<ScrollView>("ScrollView")
        .Field("enabled", &ScrollView::enabled)
        .Field("content", &ScrollView::content)
        .Field("viewport", &ScrollView::viewport)
        .Field("horizontal", &ScrollView::horizontal)
        .Field("vertical", &ScrollView::vertical)
        .Field("inertia", &ScrollView::inertia)
        .Field("decelerationRate", &ScrollView::decelerationRate);
    // constraintCount is an ordinary field, but the constraint it goes with needs a table of names
    // and is added further down.
    TypeInfo& grid = TypeRegistry::Register<GridLayout>("GridLayout")
                         .Field("enabled", &GridLayout::enabled)
                         .Field("cellSize", &GridLayout::cellSize)
                         .Field("spacing", &GridLayout::spacing)
                         .Field("padding", &GridLayout::padding)
                         .Field("constraintCount", &GridLayout::constraintCount)
                         .Field("fitHeightToRows", &GridLayout::fitHeightToRows)
                         .Field("centred", &GridLayout::centred);
    ui::AddEnumField(grid, "startCorner", &GridLayout::startCorner,
                     {{"UpperLeft", GridLayout::Corner::UpperLeft},
                      {"UpperRight", GridLayout::Corner::UpperRight},
                      {"LowerLeft", GridLayout::Corner::LowerLeft},
                      {"LowerRight", GridLayout::Corner::LowerRight}});
    // constraint and constraintCount are separate keys, so data that picks FixedColumnCount
    // without giving a count gets the component's default count.
    ui::AddEnumField(grid, "constraint", &GridLayout::constraint,
                     {{"Flexible", GridLayout::Constraint::Flexible},
                      {"FixedColumnCount", GridLayout::Constraint::FixedColumnCount}});

    TypeInfo& aspect = TypeRegistry::Register<ShapeLayout>("ShapeLayout");
    // Both fields need the same reader and differ only in key and member, so one loop adds the
    // two. The braced list compiles only while both pairs have the same type, so narrow and wide
    // must be declared alike.
    for (const auto& field :
         {std::pair{"narrow", &ShapeLayout::narrow}, std::pair{"wide", &ShapeLayout::wide}}) {
        // Points to a string literal, so it stays valid after the loop ends.
        const char* name = field.first;
        auto member = field.second; // a plain variable: lambdas may not capture bindings
        // member is captured by value because the reader runs when screen data is loaded, after
        // this loop's variables are gone.
        ui::AddField<ShapeLayout>(
            aspect, name, [member](ShapeLayout& a, const nlohmann::json& v, LoadContext& ctx) {
                // Check comes before the assignment, so if it throws, the component keeps its
                // former value.
                ShapeLayout::Check(v, ctx);
                a.*member = v;
            });
    }

    // [SECTION] Audio and effects
    TypeRegistry::Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("playOnLoad", &AudioSource::playOnLoad)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Action("Play", &AudioSource::Play)
        .Action("Stop", &AudioSource::Stop);
    // count is the one field here registered with limits, 0 and kMaxCount. The upper one is taken
    // from the class, so changing the constant changes the limit for screen data as well.
    TypeRegistry::Register<ParticleEffect>("ParticleEffect")
        .Field("duration", &ParticleEffect::duration)
        .Field("startLifetime", &ParticleEffect::startLifetime)
        .Field("startSpeed", &ParticleEffect::startSpeed)
        .Field("startSize", &ParticleEffect::startSize)
        .Field("count", &ParticleEffect::count, 0, ParticleEffect::kMaxCount)
        .Field("startColor", &ParticleEffect::startColor)
        .Field("startColor2", &ParticleEffect::startColor2)
        .Field("gravity", &ParticleEffect::gravity)
        .Field("coneAngle", &ParticleEffect::coneAngle)
        .Field("playOnLoad", &ParticleEffect::playOnLoad)
        .Field("loop", &ParticleEffect::loop)
        .Field("seed", &ParticleEffect::seed)
        .Action("Play", &ParticleEffect::Play)
        .Action("Stop", &ParticleEffect::Stop);
}

// Hands four newly made passes over to the engine, which owns them from then on. No check is made
// here for an earlier call, so each call creates another set. Keep the order of the lines: it is
// the order the engine receives the passes in.
void AddEnginePasses(Engine& engine) {
    engine.AddPass(std::make_unique<AdOverlay>());
    engine.AddPass(std::make_unique<Tweens>());
    engine.AddPass(std::make_unique<UiFades>());
    engine.AddPass(std::make_unique<UiPointerEvents>());
}

} // namespace ph
