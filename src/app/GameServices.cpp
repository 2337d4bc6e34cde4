#include "app/GameServices.h"

#include "database/GameDatabase.h"
#include "platform/Services.h"
#include "rewards/GetItemObject.h"

namespace ph {

void ResetGameServices() {
    ResetServices();
    GameDatabase::ForgetCheckedFiles();
    GetItemObject::ResetRandom();
}

} // namespace ph
