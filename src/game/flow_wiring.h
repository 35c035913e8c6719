#pragma once
// Connects the level flow's hooks to the subsystems that are part of the build (coins and
// keys, chests, skins, analytics and the publisher's videos, dialogue data, breakables).
// Called once at start-up, before the first level scene; a slot that is already connected
// keeps its connection. Each call goes to that subsystem's single instance and is skipped
// while the instance is absent.

struct LevelFlowHooks;

void ConnectFlowHooks(LevelFlowHooks& hooks);
