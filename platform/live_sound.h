// The live backend's sound: the module player fed to an Allegro audio stream in real time.
#pragma once

// Tells the module player to play through the live sound feed.
void UseLiveSound();
