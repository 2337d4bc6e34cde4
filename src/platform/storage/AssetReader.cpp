#include "platform/storage/AssetReader.h"

#include "platform/storage/Paths.h"

#include <fstream>
#include <iterator>

namespace ph {

bool AssetRequest::IsDone() const {
    return result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}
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
    request.result_ = std::async(std::launch::async, [path] {
                          auto result = std::make_shared<AssetRequest::Result>();
                          std::ifstream in(path, std::ios::binary);
                          if (!in) {
                              result->error = "cannot open shipped asset " + path;
                              return result;
                          }
                          result->bytes.assign(std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>());
                          if (in.bad()) {
                              result->bytes.clear();
                              result->error = "cannot read shipped asset " + path;
                              return result;
                          }
                          result->ok = true;
                          return result;
                      }).share();
    return request;
}

} // namespace ph
