#pragma once
// Connects the level flow's hooks to the subsystems of the build that know nothing of the
// level flow (skins, dialogue data, breakables); the others connect their own slots.
// Called once at start-up, before the first level scene; a slot that is already connected
// keeps its connection. Each call goes to that subsystem's single instance and is skipped
// while the instance is absent.

struct LevelFlowHooks;

void ConnectFlowHooks(LevelFlowHooks& hooks);
