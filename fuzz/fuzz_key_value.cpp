// The key-value file: any bytes as prefs.json, read by the store, then a value
// set and read back. A corrupt file is moved aside; nothing may throw.

#include "FuzzSupport.h"

#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ph;
    std::string dir = fuzz::ScratchDir() + "/prefs";
    std::filesystem::remove_all(dir);
    fuzz::WriteFile(dir + "/prefs.json", data, size);
    Paths::SetDataPath(dir); // the store reads the file of a new directory
    (void)KeyValueStore::HasKey("GuildeFinishOrNot");
    (void)KeyValueStore::GetString("StartTime");
    (void)KeyValueStore::GetFloat("yMax");
    KeyValueStore::SetInt("GuildeFinishOrNot", 2);
    if (KeyValueStore::GetInt("GuildeFinishOrNot") != 2) {
        __builtin_trap();
    }
    Paths::SetDataPath(fuzz::ScratchDir() + "/elsewhere");
    return 0;
}
