/*
 * Places each parent before its children, because moving a parent afterwards would drag the placed
 * children along.
 */
#include "src/player/sync_transforms.h"

void SyncTransforms::Sync(engine::Transform& b, const engine::Transform& s) {
  b.SetPositionAndRotation(s.position(), s.rotation());
  const int n = b.childCount();
  if (n == 0 || n != s.childCount()) return;
  for (int i = 0; i < n; ++i) Sync(*b.GetChild(i), *s.GetChild(i));
}
