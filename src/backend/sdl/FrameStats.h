#pragma once
// Frame durations of a run, for the median and 95th percentile reported when
// PAINTEDHERD_FRAME_STATS is set.

#include <string>
#include <vector>

namespace ph {

class FrameStats {
public:
    void Add(double milliseconds) { samples_.push_back(milliseconds); }
    std::size_t count() const { return samples_.size(); }
    // The value below which `share` (0..1) of the samples lie (nearest rank); 0 when empty.
    double Percentile(double share) const;
    double median() const { return Percentile(0.5); }
    // "frames 600, median 4.1 ms, 95th percentile 5.3 ms".
    std::string Summary() const;

private:
    std::vector<double> samples_;
};

} // namespace ph
