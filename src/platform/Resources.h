#pragma once
// Built-in resources by path, below "<Application::AssetsPath()>/resources/":
// a sprite "FinishSprite/Finish" is the file resources/FinishSprite/Finish.png,
// an audio clip "Sounds/DM-CGS-32" the file resources/Sounds/DM-CGS-32.wav.
//
// A missing resource is nullptr, silently. A file that is there but cannot be
// decoded is nullptr too, with an error in the debug log naming the file.
// Loaded resources are cached per assets directory and path, and shared.
// Safe to call from any thread.

#include "platform/AudioClip.h"
#include "platform/Sprite.h"

#include <memory>
#include <string>

namespace ph {

class Resources {
public:
    static std::shared_ptr<const Sprite> LoadSprite(const std::string& path);
    static std::shared_ptr<const AudioClip> LoadAudioClip(const std::string& path);

    // The file a resource path names for a file extension (".png", ".wav"), or
    // "" for a path that may not name a resource (empty, absolute, or with "..").
    static std::string FileOf(const std::string& path, const std::string& extension);
    // Forgets every cached resource (the shared ones stay alive with their users).
    static void ClearCache();
};

} // namespace ph
