// The effects library's per-program setting.
#include "variant.h"

namespace {
EffectsVariant current = EffectsVariant::wavlor;
}

void EffectsSelectVariant(EffectsVariant variant) {
  current = variant;
}
EffectsVariant CurrentEffectsVariant() {
  return current;
}
