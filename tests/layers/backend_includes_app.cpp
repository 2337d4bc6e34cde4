// Not allowed: the backend may not see the program that drives it.
#include "app/Launcher.h"
