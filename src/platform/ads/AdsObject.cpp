/*
 * Clones the ads template once and keeps the copy; a tag lookup prevents a second one.
 */
#include "platform/ads/AdsObject.h"

#include "platform/core/Engine.h"

namespace ph {

void AdsObject::CloneIfMissing(Engine& engine, const ObjectRef& adsObjectTemplate) {
    if (engine.FindByTag(kTag) || !adsObjectTemplate) {
        return;
    }
    engine.KeepAcrossScreens(engine.Clone(*adsObjectTemplate));
}

} // namespace ph
