#pragma once
// Before a store into the data location or an erase of an instrument the stores allow: is the location
// still this program's? Where another program took it over (while this one slept, on the person's word
// on another computer), the words that name who took it and when.

#include <QString>

#include <optional>

namespace modMain {

// Empty while the location is still this program's; else what the person is told: who took it over
// and when, and that nothing more is stored or erased.
std::optional<QString> LocationTakenText();

}  // namespace modMain
