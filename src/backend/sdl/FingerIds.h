#pragma once
// Finger ids handed to the engine: the lowest free number from 0, held while
// the finger (real, the mouse's, or synthetic) is down.

#include <set>

namespace ph {

class FingerIds {
public:
    int Acquire();
    void Release(int id) { used_.erase(id); }
    void Clear() { used_.clear(); }

private:
    std::set<int> used_;
};

} // namespace ph
