#pragma once
// The object tags and names a colouring screen's data provides, as the
// colouring scene's code and its screen check (Needs) look for them. The hint
// controller and the guide find the palette and the model by the same names.

namespace ph {

struct ColouringNames {
    // Tags.
    static constexpr const char* kScene = "Scene";                       // the model's root
    static constexpr const char* kButtonContent = "ButtonContent";       // the palette's row
    static constexpr const char* kColorButton = "ColorButton";           // each palette button
    static constexpr const char* kCompleteFirst = "CompleteFirst";       // first-completion panel
    static constexpr const char* kCompleteNotFirst = "CompleteNotFirst"; // later completions
    static constexpr const char* kProgressBar = "ProgressBar";           // slider of the progress
    static constexpr const char* kProgressText = "ProgressText";         // its "12.50%" label
    static constexpr const char* kAnimalsNoColor = "AnimalsNoColor";     // the still model, or none
    static constexpr const char* kAnimalsAnimation = "AnimalsAnimation"; // animated twin, or none
    static constexpr const char* kCelebrationParticle = "CelebrationParticle";
    static constexpr const char* kPointCanvas = "PointCanvas"; // the layer of the hint markers
    static constexpr const char* kGameManager = "GameManager"; // the controller's object

    // Object names hidden by the celebration.
    static constexpr const char* kPoint = "Point";           // the hint button
    static constexpr const char* kHomeButton = "HomeButton"; // the way home
    static constexpr const char* kScrollview = "Scrollview"; // the palette's scroll view

    // The component on the controller's object of the guide's scene
    // (GameDatabase::kGuideScene) that shows the guide's first step.
    static constexpr const char* kGuideComponent = "NewUserGuilde";
};

} // namespace ph
