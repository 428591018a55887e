// The preview of a calibration history: the three newest calibrations with the readings before
// and after for every gas the record holds, and the total number when there are more.

#include "navigator/KindSheets.h"

namespace kindsheet {

void ShowCalHistorySheet(Sheet& sheet) {
    showTestBlocks(sheet, {{"DateTime", "Gas", "Before", "After"}, "cHistory", 3, false});
}

}  // namespace kindsheet
