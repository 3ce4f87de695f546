// wavlor's scenes, in the order Demo plays them.
#pragma once

void PartCredits();
void PartTitle();
void PartParticles();
void PartTunnel();
void PartVertexPlasma();
void PartPulseCube();
void PartCity();
void PartEye();
void PartEyeGore();
void PartFinal();
