#pragma once

#include "app/GameControl.h"
#include "display/DisplayStatics.h"
#include "platform/PhoneInterface.h"
#include "platform/UHttp.h"
#include "support/ClosedPort.h"
#include "support/ProcessState.h"

namespace glint::test {

// The game layer's process-wide state, for ProcessState::reset (with the layers below): the page state,
// the posts' port on the tests' closed port, and no cache folder for the loader.
inline const bool gameStaticsKept =
    ProcessState::keep(GameControl::GAME_BEFORE_STATE, GameControl::GAME_STATE, PhoneInterface::serverPort) &&
    ProcessState::then([] {
        PhoneInterface::serverPort = ClosedPort::number();
        UHttp::setDataFolder("");
    });

} // namespace glint::test
