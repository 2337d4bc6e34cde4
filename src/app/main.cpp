/*
 * Registers the windowed run when a backend is built in, then hands over to the launcher.
 */
#include "app/Launcher.h"

#ifdef PH_HAVE_BACKEND
#include "app/WindowModule.h"
#endif

int main(int argc, char** argv) {
#ifdef PH_HAVE_BACKEND
    ph::Launcher::SetWindowedRun(&ph::WindowModule::Run);
#endif
    return ph::Launcher::Main(argc, argv);
}
