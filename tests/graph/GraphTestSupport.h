#pragma once
// A graph whose picture is a recording surface with fixed font metrics (a 9-point character is
// 108 twips wide and 216 high), at 15 twips per pixel, and look-ups into what it drew.

#include <QString>

#include <optional>
#include <vector>

#include "graph/uclVokGraph.h"
#include "platform/widgets/RecordingTarget.h"
#include "platform/widgets/VbColor.h"

namespace graphtest {

using platform::DrawCall;
using platform::vbRgb;

inline const platform::OleDate kStart = platform::makeDate(2026, 12, 14, 8, 0, 0);

inline platform::OleDate after(double seconds) {
    return kStart + seconds / 86400.0;
}

inline constexpr long kBlue = vbRgb(0, 0, 255);

struct RecordedGraph {
    // A picture of 14400 x 7200 twips (960 x 480 pixels).
    explicit RecordedGraph(double width = 14400, double height = 7200) : picture(width, height) {
        g.setTwipsPerPixel(15, 15);
        g.setPictureTarget(&picture);
    }

    // Series of the given names, X points every `step` seconds, samples from `values` per series.
    void fill(const std::vector<std::vector<float>>& values, double step = 60,
              const QString& format = QStringLiteral("#0"), float fullScale = 10) {
        g.Clear();
        const long colors[] = {kBlue, vbRgb(255, 0, 0), vbRgb(0, 128, 0), vbRgb(128, 0, 128),
                               vbRgb(0, 128, 128)};
        for (std::size_t s = 0; s < values.size(); ++s)
            g.AddSample(QStringLiteral("S%1").arg(s), colors[s % 5], format, fullScale);
        const int count = values.empty() ? 0 : int(values[0].size());
        for (int i = 0; i < count; ++i) {
            g.setValueX(i, after(i * step));
            for (std::size_t s = 0; s < values.size(); ++s) g.setValueY(int(s), i, values[s][std::size_t(i)]);
        }
        g.setSampleCount(count);
        g.setZoom(1);
    }

    void refresh() {
        picture.calls.clear();
        g.Refresh();
    }

    std::vector<DrawCall> of(DrawCall::Kind kind) const {
        std::vector<DrawCall> out;
        for (const DrawCall& c : picture.calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }
    std::vector<DrawCall> linesIn(long color, int style = platform::vbSolid) const {
        std::vector<DrawCall> out;
        for (const DrawCall& c : of(DrawCall::Line))
            if (c.color == color && c.style == style) out.push_back(c);
        return out;
    }
    std::optional<DrawCall> text(const QString& t) const {
        for (const DrawCall& c : of(DrawCall::Text))
            if (c.text == t) return c;
        return std::nullopt;
    }
    int count(const QString& t) const {
        int n = 0;
        for (const DrawCall& c : of(DrawCall::Text)) n += c.text == t;
        return n;
    }
    // The right end of a drawn text under the recording metrics.
    static double rightEnd(const DrawCall& c) { return c.x1 + c.text.size() * c.fontSize * 12.0; }

    platform::RecordingTarget picture;
    graph::uclVokGraph g;
};

}  // namespace graphtest
