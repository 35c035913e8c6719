/*
 * Holds the single PlayerHooks instance; resetting assigns over it, so references stay valid.
 */
#include "src/player/player_hooks.h"

namespace {
PlayerHooks g_hooks;
}

PlayerHooks& ThePlayerHooks() { return g_hooks; }

void ResetPlayerHooks() { g_hooks = PlayerHooks{}; }
