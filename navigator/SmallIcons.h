#pragma once
// The small pictures of the Data page's tree and list, drawn here: the instrument at the root,
// a closed and an open folder, and one picture per kind of stored log.

#include "platform/widgets/ImageList.h"

namespace SmallIcons {

// ZD4410, CloseFolder, OpenFolder, Interval0, Interval1, Interval2, Barhole, BumpTest, SnapShot,
// Alarm0, History, AEvent, TEvent, PEvent, Change.
platform::ImageList Make();

}  // namespace SmallIcons
