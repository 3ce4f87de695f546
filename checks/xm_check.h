// Structural check of an XM module file, before it is handed to the decoder.
#pragma once

#include <cstddef>
#include <cstdint>

// True when the bytes start like an XM module and hold every pattern,
// instrument and sample their headers announce (a truncated file fails).
bool XmFileComplete(const uint8_t *bytes, size_t size);
