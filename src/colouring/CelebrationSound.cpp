/*
 * Polls the controller's celebration flag on each frame and starts the sound a single time.
 */
#include "colouring/CelebrationSound.h"

#include "colouring/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace ph {

void CelebrationSound::OnUpdate() {
    if (played) {
        return;
    }
    GameManager* gm = engine().FindComponent<GameManager>();
    if (!gm || !gm->celeParticlesOrNot) {
        return;
    }
    // Set before the source is looked up, so a missing one is logged once and not on every frame.
    played = true;
    if (AudioSource* source = object().Get<AudioSource>()) {
        source->Play();
    } else {
        Log::Error("CelebrationSound on '" + object().name +
                   "': no AudioSource beside it to play; add one with the celebration clip");
    }
}

} // namespace ph
