#pragma once
// The saves of this run that did not reach the disk: a painted slot, a
// completion, a purchase, a reward or an erase whose write failed (the
// operation changed nothing, logged its reason and said so on screen). The
// run's exit status reports them: a run is done only when everything it was
// asked to save was saved.
//
// Frame thread only. Process-wide (app/GameServices.h).

#include <string>
#include <vector>

namespace ph {

class SaveFailures {
public:
    // what: the save that failed and why, as logged ("cannot save the painted
    // slot ... : database is locked"). The same text right after itself (a
    // retry failing again) is not recorded twice.
    static void Record(const std::string& what);
    static const std::vector<std::string>& All();
    static void Clear();
};

} // namespace ph
