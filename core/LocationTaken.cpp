#include "core/LocationTaken.h"

#include <utility>

#include "core/modMain.h"
#include "platform/LockFile.h"
#include "platform/Trace.h"

namespace modMain {

namespace {
constexpr int kTakenByText = 5910;  // ~1 the account, ~2 the computer, ~3 when, ~4 the lock file
constexpr int kTakenText = 5911;    // ~1 the lock file: removed, another's naming nobody, out of reach
}  // namespace

std::optional<QString> LocationTakenText() {
    const std::optional<platform::LocationTaken> taken = platform::locationTaken();
    if (!taken) return std::nullopt;
    const platform::LockHolder& holder = taken->found.holder;
    const QString text =
        holder.named()
            ? LoadResText(kTakenByText, holder.account, holder.computer,
                          holder.time.isEmpty()
                              ? taken->found.modified.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                              : holder.time,
                          taken->lockPath)
            : LoadResText(kTakenText, taken->lockPath);
    static bool warned = false;  // once: every store and erase after it asks again
    if (!std::exchange(warned, true))
        qCWarning(lcCaught).noquote() << "the data location is no longer this program's:" << text;
    return text;
}

}  // namespace modMain
