// Not allowed: the home screen builds on the rewards, not the other way.
#include "home/UIManager.h"
