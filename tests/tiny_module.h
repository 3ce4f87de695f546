// Tiny XM modules built in code for the player and timeline tests.
#pragma once

#include <string>

// Writes a one-channel module of `orders` orders, each its own pattern of
// `rows` rows with a note on every row, and returns its path. The order
// `playedTwice` loops its pattern once (E60 on its first row, E61 on its last);
// the last row of order `jumpsBack` jumps back to order 0 (B00), so the song
// never plays the orders after it.
std::string WriteTinyModule(const std::string &path, int orders, int rows, int speed = 6,
                            int bpm = 125, int playedTwice = -1, int jumpsBack = -1);
