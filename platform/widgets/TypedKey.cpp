/*
 * Reduces a key press to the character code it types, or to no value.
 */
#include "platform/widgets/TypedKey.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace platform {

std::optional<int> TypedKey(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Backspace) return 8;
    if (event.key() == Qt::Key_Delete) return std::nullopt;
    if (event.matches(QKeySequence::SelectAll) || event.matches(QKeySequence::Copy)) return std::nullopt;
    if (event.text().isEmpty()) return std::nullopt;
    // Only the first UTF-16 unit counts: "A" gives 65. The check above guarantees there is one.
    return int(event.text().at(0).unicode());
}

}  // namespace platform
