// Not allowed: the guide builds on the home screen, not the other way.
#include "guide/NewUserGuilde.h"
