// The preview of a bump-test log: the two newest tests, five gas rows each with the judgement, and
// the total number of tests when there are more.

#include "navigator/KindSheets.h"

namespace kindsheet {

void ShowBumpTestSheet(Sheet& sheet) {
    showTestBlocks(sheet, {{"DateTime", "Gas", "Test Result", "Concentration", "Judge"}, "Bump", 2, true});
}

}  // namespace kindsheet
