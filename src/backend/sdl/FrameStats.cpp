/*
 * Sorts a copy of the samples for each percentile, leaving the recorded order alone, and formats
 * the report from the results.
 */
#include "backend/sdl/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ph {

double FrameStats::Percentile(double share) const {
    if (samples_.empty()) {
        return 0;
    }
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    share = std::clamp(share, 0.0, 1.0);
    // Ranks count from 1: for 10 samples, share 0.95 gives ceil(9.5) = 10, so index 9.
    auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[rank == 0 ? 0 : rank - 1];
}

std::string FrameStats::Summary() const {
    char text[128];
    std::snprintf(text, sizeof text, "frames %zu, median %.2f ms, 95th percentile %.2f ms", count(),
                  median(), Percentile(0.95));
    return text;
}

} // namespace ph
