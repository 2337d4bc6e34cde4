#pragma once
// Reads files of the shipped assets directory off the frame thread. A request
// completes once; the caller waits for it.

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace ph {

class AssetRequest {
public:
    // Blocks until the read has finished.
    void Wait() const;
    // After completion: true when the file was read completely.
    bool Succeeded() const;
    // After completion: the bytes read (empty on failure), and the error text.
    const std::vector<std::uint8_t>& Bytes() const;
    const std::string& Error() const;

private:
    friend class AssetReader;
    struct Result {
        bool ok = false;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    std::shared_future<std::shared_ptr<Result>> result_;
};

class AssetReader {
public:
    // relativePath is taken below Paths::AssetsPath(), e.g. "/Scene.db".
    static AssetRequest Read(const std::string& relativePath);
};

} // namespace ph
