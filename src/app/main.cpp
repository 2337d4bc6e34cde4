#include "app/Launcher.h"

#ifdef PH_HAVE_BACKEND
#include "app/WindowedRun.h"
#endif

int main(int argc, char** argv) {
#ifdef PH_HAVE_BACKEND
    ph::Launcher::SetWindowedRun(ph::RunInWindow);
#endif
    return ph::Launcher::Main(argc, argv);
}
