// Not allowed: the colouring scene asks the guide through FirstSceneGuide.
#include "guide/NewUserGuilde.h"
