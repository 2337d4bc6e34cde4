// The entry point of libpaintedherd_window.so (see app/WindowModule.h).

#include "app/WindowModule.h"
#include "app/WindowedRun.h"

extern "C" __attribute__((visibility("default"))) int PhRunInWindow(const ph::RunOptions& options);

extern "C" int PhRunInWindow(const ph::RunOptions& options) {
    return ph::RunInWindow(options);
}
