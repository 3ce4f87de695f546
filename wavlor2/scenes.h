// wavlor2's scenes, in the order they play, and the drawing helpers some of them share.
#pragma once

#include <allegro.h>

void PartLights();
void PartSparks();
void PartTunnelFlight();
void PartBumpBlobs();
void PartDotCloud();
void PartObjectGrid();
void PartPanels();
void PartWobble();
void PartFinale();
// The closing scene, run by main in an 8-bit 640x480 mode after Demo.
void PartEndScroll();

// Light and shadow points of a light on the circle about (130, 70): light x, light y,
// shadow x, shadow y.
void CalcLightPos(int record[4], int angle, int radius);

// The spark pool, shared by the sparks and the tunnel flight.
void SpawnSparks(int x, int y, int red, int green, int blue);
void DrawSparks(BITMAP *source, BITMAP *dest);

// Blobs (datafile object 13) drifting on looping paths, spread 117 ticks apart along them,
// drawn translucently into a bump map's 256x256 light bitmap; the bump blobs and the finale.
void DrawBlobs(BITMAP *lights, int count, int f);

// The dot cloud's trails lose a sixth of their light a frame, never below half the picture's
// own brightness (level 64); and the plain form of the same, pixel by pixel.
void FadeTrails(BITMAP *layer);
void FadeTrailsByPixel(BITMAP *layer);

// The panels scene's wave landscape and lightning bolt.
void DrawWaveGrid(BITMAP *dest, fixed z, fixed xrot, fixed yrot, fixed zrot);
void DrawLightning(BITMAP *dest, int x1, int x2, int y, int n);
