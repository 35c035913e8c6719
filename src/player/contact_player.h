#pragma once
// Which sides of a jumping body touch level geometry; a fresh record per query.

struct ContactPlayer {
  bool Left = false;
  bool Right = false;
  bool Up = false;
  bool Down = false;
};
