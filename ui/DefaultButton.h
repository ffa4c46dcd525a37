// DefaultButton: marks the button that Enter presses on its layer (a window's or a dialog's
// confirming button) when the keyboard focus is on no other control there. It sits on the
// button's object and carries no behaviour of its own. Main thread only.
#pragma once

#include "runtime/Component.h"

class DefaultButton : public rt::Component {};
