#pragma once
// The model files of the glTF importer (GltfImporter): read from the assets
// directory, turned into a model by the importer's parser, and kept by path,
// size and modification time, so that a file imported again is neither read
// nor converted again until it changes; a converted copy of each is also
// written to the data directory, and a later run reads that copy instead of
// the model file while the file is unchanged (ModelCacheFile). A prefetch
// reads a file on a worker thread ahead of its import.
//
// A model path that leads outside the assets directory (in its resolved form:
// symbolic links followed, so "--assets ." confines alike), a file that is not a
// .glb or .gltf, a missing file ("not found") and a file that cannot be read throw
// std::runtime_error whose message starts with the asset path; so do the parser's errors.

#include <memory>
#include <string>
#include <string_view>

namespace ph {

// What the importer makes of one file (defined by GltfImporter.cpp).
struct GltfModel;

class GltfModelCache {
public:
    // A model file's bytes, and where they come from, for the parser.
    struct File {
        const std::string& assetPath;  // as asked for (the errors start with it)
        const std::string& path;       // the file on disk
        const std::string& assetsRoot; // external files must lie below it (resolved form)
        bool binary;                   // .glb; else .gltf
        std::string_view bytes;
    };
    // The model in a file; throws std::runtime_error starting with its asset path.
    using Parser = std::shared_ptr<const GltfModel> (*)(const File& file);

    // The model at `assetPath` (relative to Paths::AssetsPath()): after a
    // prefetch of it has finished, from the cache, else read by `parse` and
    // kept.
    static std::shared_ptr<const GltfModel> Load(const std::string& assetPath, Parser parse);
    // Starts reading the model on a worker thread; its Load then waits for
    // that read instead of starting its own, and raises its errors. Does
    // nothing for a model being read already.
    static void Prefetch(const std::string& assetPath, Parser parse);
    // Writes the converted copies that lack ray-cast hierarchies again, with
    // them, where all of a copy's meshes have theirs built by now (at the end
    // of the run: the next run then builds none). Waits for the writes of
    // copies under way first.
    // Then, in a run that converted a model (the runs that find copies stale
    // or missing), prunes the folder of copies (PruneConverted).
    static void WriteBuiltHierarchies();
    // Removes the converted copies whose model file is gone (a deleted import,
    // an assets directory moved), those of another format version, and the
    // temporary files of writes cut short over a minute ago.
    static void PruneConverted();
    // Forgets every model kept (after waiting for reads and the writes of
    // converted copies still running, and writing the copies that lack
    // hierarchies as WriteBuiltHierarchies does, without its prune).
    static void Clear();

    // Model paths below this folder ("imports/<scene>/...") are read from the
    // data directory, where imported models are kept, and confined to it.
    static constexpr const char* kImports = "imports/";
    // The data directory's folder of converted copies of the models read
    // (ModelCacheFile), read instead of the model file while that is
    // unchanged. Not kept in the browser build.
    static constexpr const char* kConvertedFolder = "cache/models";
    static bool IsImported(const std::string& assetPath);
    // The directory a model path is relative to: the data directory for
    // imported models, else the assets directory.
    static std::string RootOf(const std::string& assetPath);
};

} // namespace ph
