#include "platform/ColumnFit.h"

#include <algorithm>

namespace platform {

std::vector<double> FitColumns(const std::vector<double>& shares, const std::vector<double>& needs) {
    const size_t n = shares.size();
    auto need = [&](size_t i) { return i < needs.size() ? needs[i] : 0.0; };
    double short_ = 0, spare = 0;  // what the cut columns lack, what the others can give
    for (size_t i = 0; i < n; ++i) {
        const double d = need(i) - shares[i];
        if (d > 0)
            short_ += d;
        else
            spare -= d;
    }
    std::vector<double> widths = shares;
    if (short_ <= 0) return widths;
    // Not room enough for every text: each column takes what its texts need, no more, and the
    // grid scrolls by as little as that allows.
    if (short_ >= spare) {
        for (size_t i = 0; i < n; ++i) widths[i] = need(i);
        return widths;
    }
    // Each cut column gets what it lacks; each giving column gives in the measure of what it can
    // spare, never below its own need.
    for (size_t i = 0; i < n; ++i) {
        const double d = need(i) - shares[i];
        if (d > 0)
            widths[i] = need(i);
        else
            widths[i] += d * short_ / spare;
    }
    return widths;
}

std::vector<double> EqualShares(double width, const std::vector<bool>& hidden) {
    const auto shown = std::count(hidden.begin(), hidden.end(), false);
    std::vector<double> widths(hidden.size(), 0.0);
    if (shown == 0) return widths;
    for (size_t i = 0; i < hidden.size(); ++i)
        if (!hidden[i]) widths[i] = width / double(shown);
    return widths;
}

}  // namespace platform
