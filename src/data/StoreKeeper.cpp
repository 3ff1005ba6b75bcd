/*
 * Flushes the shared preference store on pause and does nothing on resume.
 */
#include "data/StoreKeeper.h"

#include "data/GameData.h"

namespace glint {

void StoreKeeper::onApplicationPause(bool paused) {
    if (paused) {
        GameData::store().flush(PrefStore::FRAME_WAIT_MS);
    }
}

} // namespace glint
