// Allowed: the guide builds on the colouring scene, the home screen and the
// database.
#include "colouring/ButtonX.h"
#include "database/GameDatabase.h"
#include "guide/NewUserGuilde.h"
#include "home/UIManager.h"
