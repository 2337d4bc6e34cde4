#include "app/Runner.h"

#ifdef PH_HAVE_BACKEND
#include "backend/WindowRun.h"
#endif

int main(int argc, char** argv) {
#ifdef PH_HAVE_BACKEND
    ph::Runner::SetWindowedRun(ph::RunInWindow);
#endif
    return ph::Runner::Main(argc, argv);
}
