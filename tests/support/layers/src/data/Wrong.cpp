// The data layer reaching up into a window, and a header not named from the include root: the include
// check must find both.
#include "Window.h"
#include "windows/scoring/Window.h"
