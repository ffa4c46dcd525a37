// The one rule for display names that the server and the game both apply, so that a name the
// game lets a player type is never refused by the server, nor the other way round. Pure and
// self-contained (no Unicode library): the game links it in every build.
//
// A name is refused when it holds a C0 or C1 control (or a line or paragraph separator), a
// bidirectional control (it could make a name read backwards), more than kMaxMarksPerBase
// combining marks on one letter (text that spills over its neighbours), or nothing visible
// (only white space, or only zero-width and other invisible characters). Zero-width joiners and
// variation selectors within a visible name are fine: emoji sequences need them.
#pragma once

#include <string_view>

namespace srv {

enum class DisplayNameFault {
  None,
  InvalidText,       // not valid UTF-8
  ControlCharacter,
  BidiControl,
  OnlyWhiteSpace,
  OnlyInvisible,
  TooManyMarks,
};

inline constexpr int kMaxMarksPerBase = 4;

// What is wrong with `name` (UTF-8) as a display name; None when nothing is. Length is the
// caller's to check.
DisplayNameFault displayNameFault(std::string_view name);
// The fault's name, as sent in error details ("BidiControl").
std::string_view displayNameFaultName(DisplayNameFault fault);
// A sentence for the player ("" for None).
std::string_view displayNameFaultMessage(DisplayNameFault fault);

}  // namespace srv
