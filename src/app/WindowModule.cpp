/*
 * Finds the module beside the running executable, looks up its entry function and calls it with
 * the options, keeping the pointer in a static so that later runs go straight to the call.
 */
#include "app/WindowModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace ph {

namespace {

using Entry = int (*)(const RunOptions&);

// Directory of the running executable ("" when it cannot be told).
std::string ExecutableDirectory() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        return "";
    }
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string full(path, static_cast<size_t>(length));
    size_t slash = full.rfind('/');
    return slash == std::string::npos ? "" : full.substr(0, slash);
}

} // namespace

int WindowModule::Run(const RunOptions& options) {
    static Entry entry = nullptr;
    if (!entry) {
        std::string directory = ExecutableDirectory();
        // The slash in the path makes dlopen open this very file instead of searching the library
        // directories.
        std::string file = (directory.empty() ? std::string(".") : directory) + "/" + kFileName;
        // Kept loaded until the process ends: its static objects outlive the run.
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        // With RTLD_NOW an unresolved function also fails here, before the game starts.
        if (!module) {
            std::fprintf(stderr, "paintedherd: cannot open a window: %s\n", dlerror());
            return 1;
        }
        entry = reinterpret_cast<Entry>(dlsym(module, kEntryPoint));
        if (!entry) {
            std::fprintf(stderr, "paintedherd: cannot open a window: %s has no %s\n", file.c_str(),
                         kEntryPoint);
            return 1;
        }
    }
    return entry(options);
}

} // namespace ph
