/*
 * Starts a read of a shipped file on another thread and hands back a request whose accessors read
 * the shared result; each blocks until the read is done, so Wait is not needed before them.
 */
#include "platform/storage/AssetReader.h"

#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace ph {

void AssetRequest::Wait() const {
    result_.wait();
}
bool AssetRequest::Succeeded() const {
    return result_.get()->ok;
}
const std::vector<std::uint8_t>& AssetRequest::Bytes() const {
    return result_.get()->bytes;
}
const std::string& AssetRequest::Error() const {
    return result_.get()->error;
}

AssetRequest AssetReader::Read(const std::string& relativePath) {
    std::string path = Paths::AssetsPath() + relativePath;
    AssetRequest request;
    // launch::async keeps the read from being deferred to the first waiter. The path is captured
    // by value because Read returns while the task may still run; releasing the last copy of the
    // request blocks until it ends.
    request.result_ = std::async(std::launch::async, [path] {
                          auto result = std::make_shared<AssetRequest::Result>();
                          try {
                              result->bytes = Files::ReadAllBytes(path);
                          } catch (const std::runtime_error&) {
                              result->error = (Files::Exists(path) ? "cannot read shipped asset "
                                                                   : "cannot open shipped asset ") +
                                              path;
                              return result;
                          }
                          result->ok = true;
                          return result;
                      }).share();
    return request;
}

} // namespace ph
