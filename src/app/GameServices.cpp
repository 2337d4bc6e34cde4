/*
 * Resets the engine's services first, then the game layers' own process-wide state.
 */
#include "app/GameServices.h"

#include "database/DbConnections.h"
#include "database/DbThread.h"
#include "database/GameDatabase.h"
#include "database/SaveFailures.h"
#include "home/ModelFileButton.h"
#include "platform/Services.h"
#include "rewards/GetItemObject.h"

namespace ph {

void ResetGameServices() {
    ResetServices();
    // Queued database work ends before connections close and failures are cleared.
    DbThread::WaitIdle();
    DbConnections::CloseIdle();
    GameDatabase::ForgetCheckedFiles();
    GetItemObject::ResetRandom();
    SaveFailures::Clear();
    ModelFileButton::SetPageChoosesFiles(false);
}

} // namespace ph
