#pragma once
// The process-wide state of the game's layers, beside the engine's
// (platform/Services.h, which cannot list these: the engine layer includes no
// game header). Each is reached through its own class; ResetGameServices puts
// the engine's services and these back to how a process starts.
//
// clang-format off
// | Service                   | Class (header)                           | Set up by                                       |
// |---------------------------|------------------------------------------|-------------------------------------------------|
// | checked database files    | GameDatabase (database/GameDatabase.h)   | each file at its first use, once found sound    |
// | coin-fly random generator | GetItemObject (rewards/GetItemObject.h)  | seeded by the system; tests fix it (SeedRandom) |
// | saves that failed         | SaveFailures (database/SaveFailures.h)   | each failed save of the run; read for the exit  |
// | the page's file chooser   | ModelFileButton (home/ModelFileButton.h) | the browser build (app/WebMain.cpp); else none  |
// clang-format on
//
// Not a service: the coin layer that GetItemObject::Instance keeps, a weak
// reference that is checked against the engine asked each time.

namespace ph {

// ResetServices, then forgets which database files were checked (the next use
// of each checks it again) and seeds the coin-fly generator from the system
// again, forgets the saves that failed, and has no page file chooser. The game's
// test harness calls it first.
void ResetGameServices();

} // namespace ph
