// SwitchControl: marks a button as an on/off switch, so that the feedback every tap shares can
// tell a switch flipped from a button pressed. Carries no behaviour of its own.
#pragma once

#include "runtime/Component.h"

class SwitchControl : public rt::Component {};
