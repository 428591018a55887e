#pragma once
// The character a key types into a box or a cell's editor, as the key filters of the identity boxes
// and the station names judge it: its code, 8 for Backspace. Keys that edit or move without typing a
// character are not judged and act as in every box: cursor and function keys, Delete, select all
// and copy. The desk gives Delete the text DEL and select all the text SOH, which are no characters
// of a name.

#include <optional>

class QKeyEvent;

namespace platform {

std::optional<int> TypedKey(const QKeyEvent& event);

}  // namespace platform
