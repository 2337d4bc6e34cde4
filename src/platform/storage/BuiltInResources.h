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
// A path "imports/<scene>/<file>" (exactly those three parts) names a
// resource of the player's own scene instead: the file
// <Paths::DataPath()>/imports/<scene>/<file>.png, e.g. the pictures drawn when
// a model is imported. No other file of the data directory can be named.
//
// A missing resource is nullptr, silently. A file that is there but cannot be
// decoded is nullptr too, with an error in the log naming the file. Loaded
// resources are cached per assets directory, kind and path, and shared: a
// resource found in the cache is returned without touching the file system (or
// the heap), so a later change or removal of its file is not seen until
// ClearCache. A missing one is looked for again at every use. Safe to call from
// any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ph {

class BuiltInResources {
public:
    template <class T> static std::shared_ptr<const T> Load(std::string_view path) {
        return std::static_pointer_cast<const T>(
            LoadAny(typeid(T), path, T::kResourceExtension, &DecodeAs<T>));
    }

    // Whether the resource is there, without reading its file: loaded, or its
    // file present and not yet found unusable. (A file there that cannot be
    // decoded is reported when it is first loaded.)
    template <class T> static bool Has(std::string_view path) {
        return HasAny(typeid(T), path, T::kResourceExtension);
    }

    // The file a resource path names for a file extension (".png", ".wav"), or
    // "" for a path that may not name a resource (empty, absolute, or with "..").
    static std::string FileOf(std::string_view path, std::string_view extension);
    // Whether the path names a file of a player's scene folder (see above).
    static bool IsPlayerResource(std::string_view path);
    // Forgets every cached resource (the shared ones stay alive with their users).
    static void ClearCache();

private:
    using Decoder = std::shared_ptr<const void> (*)(const std::vector<std::uint8_t>&,
                                                    const std::string&);
    template <class T>
    static std::shared_ptr<const void> DecodeAs(const std::vector<std::uint8_t>& bytes,
                                                const std::string& name) {
        return T::Decode(bytes, name);
    }
    static bool HasAny(const std::type_info& kind, std::string_view path, const char* extension);
    static std::shared_ptr<const void> LoadAny(const std::type_info& kind, std::string_view path,
                                               const char* extension, Decoder decode);
};

} // namespace ph
