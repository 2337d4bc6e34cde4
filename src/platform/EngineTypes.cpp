// Every engine component that screen data can name, with its fields and actions.
// Game behaviours are registered in src/app/GameTypes.cpp.

#include "platform/EngineTypes.h"

#include "platform/Animation.h"
#include "platform/AudioSource.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GridLayoutGroup.h"
#include "platform/Image.h"
#include "platform/Light.h"
#include "platform/MeshCollider.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/RectTransform.h"
#include "platform/ScrollRect.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "platform/TypeRegistry.h"
#include "platform/UiFields.h"

namespace ph {

void RegisterEngineTypes() {
    // [SECTION] Scene and 3D
    TypeRegistry::Register<MeshRenderer>("MeshRenderer")
        .Field("enabled", &MeshRenderer::enabled)
        .Field("mesh", &MeshRenderer::mesh)
        .Field("materials", &MeshRenderer::materials);
    TypeRegistry::Register<MeshCollider>("MeshCollider")
        .Field("enabled", &MeshCollider::enabled)
        .Field("mesh", &MeshCollider::mesh);
    TypeRegistry::Register<Camera>("Camera")
        .Field("enabled", &Camera::enabled)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor);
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
    TypeRegistry::Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("offsetMin", &RectTransform::offsetMin)
        .Field("offsetMax", &RectTransform::offsetMax);
    TypeInfo& canvas = TypeRegistry::Register<Canvas>("Canvas")
                           .Field("enabled", &Canvas::enabled)
                           .Field("sortingOrder", &Canvas::sortingOrder);
    ui::AddEnumField(canvas, "renderMode", &Canvas::renderMode,
                     {{"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay},
                      {"WorldSpace", Canvas::RenderMode::WorldSpace}});
    TypeInfo& image = TypeRegistry::Register<Image>("Image")
                          .Field("enabled", &Image::enabled)
                          .Field("color", &Image::color)
                          .Field("raycastTarget", &Image::raycastTarget)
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
    ui::AddField<Image>(image, "fillAmount",
                        [](Image& i, const nlohmann::json& v, LoadContext& ctx) {
                            i.SetFillAmount(detail::ReadFloat(v, ctx));
                        });
    ui::AddField<Image>(image, "materialFloats",
                        [](Image& i, const nlohmann::json& v, LoadContext& ctx) {
                            ui::ParseFloatMap(v, i.materialFloats, ctx);
                        });
    TypeInfo& text = TypeRegistry::Register<Text>("Text")
                         .Field("enabled", &Text::enabled)
                         .Field("color", &Text::color)
                         .Field("raycastTarget", &Text::raycastTarget)
                         .Field("text", &Text::text)
                         .Field("fontSize", &Text::fontSize)
                         .Field("font", &Text::font);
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
    TypeRegistry::Register<Button>("Button")
        .Field("enabled", &Button::enabled)
        .Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick);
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
        s.SetRawValue(detail::ReadFloat(v, ctx));
    });
    TypeRegistry::Register<ScrollRect>("ScrollRect")
        .Field("enabled", &ScrollRect::enabled)
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate);
    TypeInfo& grid = TypeRegistry::Register<GridLayoutGroup>("GridLayoutGroup")
                         .Field("enabled", &GridLayoutGroup::enabled)
                         .Field("cellSize", &GridLayoutGroup::cellSize)
                         .Field("spacing", &GridLayoutGroup::spacing)
                         .Field("padding", &GridLayoutGroup::padding)
                         .Field("constraintCount", &GridLayoutGroup::constraintCount);
    ui::AddEnumField(grid, "startCorner", &GridLayoutGroup::startCorner,
                     {{"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
                      {"UpperRight", GridLayoutGroup::Corner::UpperRight},
                      {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
                      {"LowerRight", GridLayoutGroup::Corner::LowerRight}});
    ui::AddEnumField(grid, "constraint", &GridLayoutGroup::constraint,
                     {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                      {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount}});

    // [SECTION] Audio and effects
    TypeRegistry::Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Action("Play", &AudioSource::Play)
        .Action("Stop", &AudioSource::Stop);
    TypeRegistry::Register<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("count", &ParticleSystem::count)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("startColor2", &ParticleSystem::startColor2)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("loop", &ParticleSystem::loop)
        .Field("seed", &ParticleSystem::seed)
        .Action("Play", &ParticleSystem::Play)
        .Action("Stop", &ParticleSystem::Stop);
}

} // namespace ph
