#include "platform/3d/GltfModelCache.h"

#include "platform/3d/GltfModel.h"
#include "platform/3d/GltfReader.h"
#include "platform/3d/ModelCacheFile.h"
#include "platform/base/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ph {

namespace {

// [SECTION] The cache of what was read

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::mutex& CacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::shared_ptr<const GltfModel>>& Cache() {
    static std::map<std::string, std::shared_ptr<const GltfModel>> cache;
    return cache;
}

// The folder of converted-model files: in the data directory, so that it is
// the player's to clear and goes with the data directory; none in the
// browser, whose data directory is copied to the browser's storage after
// every save (the page keeps the model files themselves).
std::string ConvertedFolder() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    const std::string& data = Paths::DataPath();
    return data.empty() ? std::string() : data + "/" + GltfModelCache::kConvertedFolder;
#endif
}

// Converted copies being written, each on a worker of its own, with the
// meshes' ray-cast hierarchies built by then (none, mostly: they are built
// in the background after the import). The copies that lack a hierarchy are
// written again by WriteBuiltHierarchies once all of theirs are built, so
// that a later run builds none; neither the first start nor a run that
// ends early waits for a build.
struct PendingWrites {
    std::mutex mutex;
    std::vector<std::future<void>> writes;
    struct Later {
        std::string assetPath, file;
        ModelCacheFile::Identity source;
        std::vector<ModelCacheFile::Identity> externals;
        std::weak_ptr<const GltfModel> model;
    };
    std::vector<Later> later;
};
PendingWrites& Writes() {
    static PendingWrites writes;
    return writes;
}
// Whether this run has written a converted copy (then its end prunes the folder).
std::atomic<bool> convertedThisRun{false};

// The model converted from the file, from its converted copy in `folder`
// when that holds one made from the file as it is now; else null, with any
// refused copy logged.
std::shared_ptr<const GltfModel> ReadConverted(const std::string& assetPath,
                                               const std::string& convertedFile,
                                               const ModelCacheFile::Identity& source) {
    ModelCacheFile::Result kept = ModelCacheFile::Read(convertedFile, source);
    if (!kept.model && !kept.refused.empty()) {
        std::string line = "model cache: " + convertedFile + " not used (" + kept.refused +
                           "); converting " + assetPath + " again";
        kept.stale ? Log::Info(line) : Log::Warning(line);
    }
    if (kept.model && std::any_of(kept.model->meshes.begin(), kept.model->meshes.end(),
                                  [](const GltfModel::MeshData& m) { return !m.mesh->hasBvh(); })) {
        std::lock_guard<std::mutex> lock(Writes().mutex);
        Writes().later.push_back(
            {assetPath, convertedFile, source, std::move(kept.externals), kept.model});
    }
    return kept.model;
}

void WriteConverted(const std::string& assetPath, const std::string& convertedFile,
                    const ModelCacheFile::Identity& source,
                    const std::vector<ModelCacheFile::Identity>& externals,
                    std::shared_ptr<const GltfModel> model) {
    std::lock_guard<std::mutex> lock(Writes().mutex);
    std::erase_if(Writes().writes, [](std::future<void>& w) {
        return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    Writes().later.push_back({assetPath, convertedFile, source, externals, model});
    convertedThisRun = true;
    Writes().writes.push_back(std::async(std::launch::async, [=] {
        try {
            ModelCacheFile::Write(convertedFile, source, externals, *model);
        } catch (const std::exception& e) {
            Log::Warning(std::string("model cache: ") + e.what() + " (" + assetPath +
                         " is converted again next time)");
        }
    }));
}

void AwaitWrites() {
    std::vector<std::future<void>> writes;
    {
        std::lock_guard<std::mutex> lock(Writes().mutex);
        writes.swap(Writes().writes);
    }
    for (std::future<void>& write : writes) {
        write.wait();
    }
}

// The copies still without a hierarchy, written again where every mesh has
// its own by now; the others are left for a later run.
void WriteLaterCopies() {
    AwaitWrites();
    std::vector<PendingWrites::Later> later;
    {
        std::lock_guard<std::mutex> lock(Writes().mutex);
        later.swap(Writes().later);
    }
    for (const PendingWrites::Later& copy : later) {
        std::shared_ptr<const GltfModel> model = copy.model.lock();
        if (!model || !std::all_of(model->meshes.begin(), model->meshes.end(),
                                   [](const GltfModel::MeshData& m) { return m.mesh->hasBvh(); })) {
            continue;
        }
        try {
            ModelCacheFile::Write(copy.file, copy.source, copy.externals, *model);
        } catch (const std::exception& e) {
            Log::Warning(std::string("model cache: ") + e.what() + " (" + copy.assetPath +
                         " is converted again next time)");
        }
    }
}

// `assets` is the assets directory and `converted` the folder of converted
// copies, or empty (parameters, so that reads on worker threads never look
// at the process-wide settings).
std::shared_ptr<const GltfModel> Read(const std::string& assetPath, const std::string& assets,
                                      const std::string& converted, GltfModelCache::Parser parse) {
    namespace fs = std::filesystem;
    std::string relative = assetPath;
    while (!relative.empty() && relative.front() == '/') {
        relative.erase(relative.begin());
    }
    std::string full = assets + "/" + relative;
    // Imported models are confined to their own folder of the data directory.
    std::string root =
        GltfModelCache::IsImported(relative) ? assets + "/" + GltfModelCache::kImports : assets;
    if (!GltfReader::Inside(full, root)) {
        throw std::runtime_error(assetPath + ": outside the assets directory");
    }
    std::string extension = Lower(fs::path(relative).extension().string());
    if (extension != ".glb" && extension != ".gltf") {
        throw std::runtime_error(assetPath + ": not a glTF model (expected a .glb or .gltf file)");
    }

    std::error_code error;
    if (!fs::exists(full, error)) {
        throw std::runtime_error(assetPath + ": not found");
    }
    auto size = fs::file_size(full, error);
    auto time = error ? fs::file_time_type() : fs::last_write_time(full, error);
    if (error) {
        throw std::runtime_error(assetPath + ": cannot read the model file (" + error.message() +
                                 ")");
    }
    std::string key = full + "|" + std::to_string(size) + "|" +
                      std::to_string(static_cast<long long>(time.time_since_epoch().count()));
    {
        std::lock_guard<std::mutex> lock(CacheMutex());
        auto it = Cache().find(key);
        if (it != Cache().end()) {
            return it->second;
        }
    }

    // Looked at before the file is read: a file changed while it is read
    // leaves a converted copy that the next look finds stale.
    std::optional<ModelCacheFile::Identity> identity;
    std::string convertedFile;
    if (!converted.empty()) {
        identity = ModelCacheFile::Identify(fs::absolute(full, error).string());
        convertedFile = identity ? ModelCacheFile::PathFor(converted, identity->path) : "";
    }
    if (identity) {
        if (std::shared_ptr<const GltfModel> kept =
                ReadConverted(assetPath, convertedFile, *identity)) {
            std::lock_guard<std::mutex> lock(CacheMutex());
            Cache()[key] = kept;
            return kept;
        }
    }

    // Read into memory of our own: a file cut short while it is read only
    // reads short (a mapping of it would fault).
    std::string bytes;
    const std::int64_t readFrom = ModelCacheFile::Now();
    try {
        bytes = Files::ReadAllText(full);
    } catch (const std::runtime_error&) {
        throw std::runtime_error(assetPath + ": cannot read the model file");
    }
    std::shared_ptr<const GltfModel> data =
        parse(GltfModelCache::File{assetPath, full, root, extension == ".glb", bytes});
    if (identity) {
        if (auto externals = ModelCacheFile::Unchanged(*identity, *data, readFrom)) {
            WriteConverted(assetPath, convertedFile, *identity, *externals, data);
        }
    }
    std::lock_guard<std::mutex> lock(CacheMutex());
    Cache()[key] = data;
    return data;
}

// [SECTION] Reads ahead of the import

// Reads started by Prefetch, by assets directory and asset path. Their
// results land in the cache; a load waits for its file's read, then looks
// in the cache as usual (so a file changed meanwhile is read again, and a
// failed read is repeated there to raise its error).
struct PendingReads {
    std::mutex mutex;
    std::map<std::string, std::shared_future<void>> reads;
};
PendingReads& Pending() {
    static PendingReads pending;
    return pending;
}

std::string PendingKey(const std::string& assets, const std::string& assetPath) {
    return assets + '\n' + assetPath;
}

// Waits for the prefetch of this file, if one is running or done.
void AwaitPrefetch(const std::string& assets, const std::string& assetPath) {
    std::shared_future<void> read;
    {
        std::lock_guard<std::mutex> lock(Pending().mutex);
        auto it = Pending().reads.find(PendingKey(assets, assetPath));
        if (it == Pending().reads.end()) {
            return;
        }
        read = std::move(it->second);
        Pending().reads.erase(it);
    }
    read.wait();
}

} // namespace

// [SECTION] GltfModelCache

bool GltfModelCache::IsImported(const std::string& assetPath) {
    return assetPath.rfind(kImports, 0) == 0;
}

std::string GltfModelCache::RootOf(const std::string& assetPath) {
    return IsImported(assetPath) ? Paths::DataPath() : Paths::AssetsPath();
}

std::shared_ptr<const GltfModel> GltfModelCache::Load(const std::string& assetPath, Parser parse) {
    std::string assets = RootOf(assetPath);
    AwaitPrefetch(assets, assetPath);
    return Read(assetPath, assets, ConvertedFolder(), parse);
}

void GltfModelCache::Prefetch(const std::string& assetPath, Parser parse) {
#ifdef __EMSCRIPTEN__
    // In the browser the assets are in memory already, and a thread is a web
    // worker from a fixed pool: one for each model would exhaust it, and the
    // import that then waits for its read would wait for ever.
    (void)assetPath;
    (void)parse;
    return;
#else
    std::string assets = RootOf(assetPath);
    std::string converted = ConvertedFolder();
    std::lock_guard<std::mutex> lock(Pending().mutex);
    std::string key = PendingKey(assets, assetPath);
    if (Pending().reads.count(key) > 0) {
        return;
    }
    Pending().reads.emplace(key,
                            std::async(std::launch::async, [assetPath, assets, converted, parse] {
                                try {
                                    Read(assetPath, assets, converted, parse);
                                } catch (const std::exception&) {
                                    // Raised again by the load that reads it.
                                }
                            }).share());
#endif
}

void GltfModelCache::WriteBuiltHierarchies() {
    WriteLaterCopies();
    if (convertedThisRun.exchange(false)) {
        PruneConverted();
    }
}

void GltfModelCache::PruneConverted() {
    namespace fs = std::filesystem;
    const std::string folder = ConvertedFolder();
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) {
        return;
    }
    AwaitWrites();
    const auto now = fs::file_time_type::clock::now();
    std::size_t removed = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& file = it->path();
        const std::string name = file.filename().string();
        bool remove = false;
        if (name.find(".model.new-") != std::string::npos) {
            auto written = fs::last_write_time(file, error);
            remove = !error && now - written > std::chrono::minutes(1);
            error.clear();
        } else if (file.extension() == ".model") {
            std::optional<std::string> source = ModelCacheFile::SourceOf(file.string());
            remove = !source || !fs::exists(*source, error);
            error.clear();
        }
        if (remove && fs::remove(file, error)) {
            ++removed;
        }
        error.clear();
    }
    if (removed > 0) {
        Log::Info("model cache: removed " + std::to_string(removed) +
                  " converted copies of models that are gone, or of another version");
    }
}

void GltfModelCache::Clear() {
    std::map<std::string, std::shared_future<void>> reads;
    {
        std::lock_guard<std::mutex> lock(Pending().mutex);
        reads.swap(Pending().reads);
    }
    for (auto& [key, read] : reads) {
        read.wait();
    }
    WriteLaterCopies();
    convertedThisRun = false;
    std::lock_guard<std::mutex> lock(CacheMutex());
    Cache().clear();
}

} // namespace ph
