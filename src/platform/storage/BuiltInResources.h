#pragma once
// Built-in resources by path, below "<Paths::AssetsPath()>/resources/": a
// sprite "FinishSprite/Finish" is the file resources/FinishSprite/Finish.png,
// an audio clip "Sounds/DM-CGS-32" the file resources/Sounds/DM-CGS-32.wav.
//
//   std::shared_ptr<const Sprite> s = BuiltInResources::Load<Sprite>("FinishSprite/Finish");
//
// A resource kind T says which files it reads and how:
//   static constexpr const char* kResourceExtension = ".png";
//   static std::shared_ptr<const T> Decode(const std::vector<std::uint8_t>& bytes,
//                                          const std::string& name); // throws on bad data
//
// A missing resource is nullptr, silently. A file that is there but cannot be
// decoded is nullptr too, with an error in the log naming the file. Loaded
// resources are cached per assets directory, kind and path, and shared. Safe
// to call from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace ph {

class BuiltInResources {
public:
    template <class T> static std::shared_ptr<const T> Load(const std::string& path) {
        std::shared_ptr<const void> loaded =
            LoadAny(typeid(T), path, T::kResourceExtension,
                    [](const std::vector<std::uint8_t>& bytes, const std::string& name) {
                        return std::shared_ptr<const void>(T::Decode(bytes, name));
                    });
        return std::static_pointer_cast<const T>(loaded);
    }

    // The file a resource path names for a file extension (".png", ".wav"), or
    // "" for a path that may not name a resource (empty, absolute, or with "..").
    static std::string FileOf(const std::string& path, const std::string& extension);
    // Forgets every cached resource (the shared ones stay alive with their users).
    static void ClearCache();

private:
    using Decoder = std::function<std::shared_ptr<const void>(const std::vector<std::uint8_t>&,
                                                              const std::string&)>;
    static std::shared_ptr<const void> LoadAny(const std::type_info& kind, const std::string& path,
                                               const char* extension, const Decoder& decode);
};

} // namespace ph
