// Allowed: the rewards build on the colouring scene and the database.
#include "colouring/HintMarker.h"
#include "database/DbUse.h"
#include "rewards/AdsManager.h"
