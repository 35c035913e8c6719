/*
 * Keeps the one hook set in a function-local static, built on first use.
 */
#include "src/game/flow_hooks.h"

namespace {
LevelFlowHooks& Storage() {
  static LevelFlowHooks hooks;
  return hooks;
}
}  // namespace

LevelFlowHooks& FlowHooks() { return Storage(); }
void ResetFlowHooks() { Storage() = LevelFlowHooks{}; }
