#include "support/GameHarness.h"

#include "app/GameServices.h"
#include "app/GameTypes.h"
#include "database/DbThread.h"

namespace ph::test {

GameHarness::GameHarness() : Harness(&ResetGameServices) {
    RegisterGameTypes();
    // The saves a frame hands to the database thread are on the disk before
    // the next frame, as on a disk faster than a frame.
    afterFrame = &DbThread::WaitIdle;
}

} // namespace ph::test
