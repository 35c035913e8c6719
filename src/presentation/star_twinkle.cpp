/*
 * Sets each star's alpha from a sine of one shared clock, shifted by the star's index.
 */
#include "src/presentation/star_twinkle.h"

#include <cmath>

#include "engine/core/time.h"

using namespace engine;

void StarTwinkle::Update() {
  clock_ += Time::unscaledDeltaTime();
  for (size_t i = 0; i < stars.size(); ++i) {
    Renderer* r = stars[i].Get();
    Material* m = r ? r->material() : nullptr;
    if (!m) continue;
    const float phase = clock_ / period * 2 * kPi + static_cast<float>(i) * 2.39996f;
    // A sine of -1 gives alpha 0.35, and 1 gives 1.
    m->SetColor(m->color().WithAlpha(0.35f + 0.65f * (0.5f + 0.5f * std::sin(phase))));
  }
}
