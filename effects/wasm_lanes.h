// Table lookups for the kernels' WebAssembly forms: WebAssembly has no gather, so the indices
// computed in a vector's lanes are taken out one by one and their entries put in the lanes of
// another, ready for one vector store.
#pragma once

#ifdef __wasm_simd128__
#include <wasm_simd128.h>

#include <cstdint>

// The 16-bit entries of a table at the eight 16-bit indices of a vector.
inline v128_t LookUpWords(const uint16_t *table, v128_t index) {
  return wasm_u16x8_make(
      table[wasm_u16x8_extract_lane(index, 0)], table[wasm_u16x8_extract_lane(index, 1)],
      table[wasm_u16x8_extract_lane(index, 2)], table[wasm_u16x8_extract_lane(index, 3)],
      table[wasm_u16x8_extract_lane(index, 4)], table[wasm_u16x8_extract_lane(index, 5)],
      table[wasm_u16x8_extract_lane(index, 6)], table[wasm_u16x8_extract_lane(index, 7)]);
}

// The bytes of a table at the sixteen 16-bit indices of two vectors, the first's first.
inline v128_t LookUpBytes(const uint8_t *table, v128_t first, v128_t second) {
  return wasm_u8x16_make(
      table[wasm_u16x8_extract_lane(first, 0)], table[wasm_u16x8_extract_lane(first, 1)],
      table[wasm_u16x8_extract_lane(first, 2)], table[wasm_u16x8_extract_lane(first, 3)],
      table[wasm_u16x8_extract_lane(first, 4)], table[wasm_u16x8_extract_lane(first, 5)],
      table[wasm_u16x8_extract_lane(first, 6)], table[wasm_u16x8_extract_lane(first, 7)],
      table[wasm_u16x8_extract_lane(second, 0)], table[wasm_u16x8_extract_lane(second, 1)],
      table[wasm_u16x8_extract_lane(second, 2)], table[wasm_u16x8_extract_lane(second, 3)],
      table[wasm_u16x8_extract_lane(second, 4)], table[wasm_u16x8_extract_lane(second, 5)],
      table[wasm_u16x8_extract_lane(second, 6)], table[wasm_u16x8_extract_lane(second, 7)]);
}
#endif
