#pragma once
#include "uikit/IAnimRenderer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace uikit_test {

// Records what an animation draws; keeps the set of figures on screen the
// way inverting drawing does (a figure drawn twice is gone).
class RecordingRenderer : public uikit::IAnimRenderer {
public:
    struct Call {
        int phase, k;
        QVector<QPoint> pts;
        int pen;
    };
    void Polyline(const QVector<QPoint>& pts, int penWidth) override {
        calls.push_back({phase, k, pts, penWidth});
        auto it = std::find(onScreen.begin(), onScreen.end(), pts);
        if (it != onScreen.end()) onScreen.erase(it);
        else onScreen.push_back(pts);
    }
    void Flush() override { ++flushes; }
    void Sleep(int ms) override { sleeps.push_back(ms); }
    void BeginPhase(int p, int kk) override {
        phase = p;
        k = kk;
        phases.push_back({p, kk});
    }
    std::vector<Call> calls;
    std::vector<QVector<QPoint>> onScreen;
    std::vector<std::pair<int, int>> phases;
    std::vector<int> sleeps;
    int flushes = 0;
    int phase = -1, k = -1;

    std::vector<QVector<QPoint>> Figures(int p, int kk) const {
        std::vector<QVector<QPoint>> out;
        for (const Call& c : calls)
            if (c.phase == p && c.k == kk) out.push_back(c.pts);
        return out;
    }
};

} // namespace uikit_test
