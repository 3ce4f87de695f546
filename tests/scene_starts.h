// Each scene of both shows by the music position a show started at it begins with, and the
// panels' lightning, which wavlor2 draws in colours written as 5-6-5 numbers: for the live tests
// and the start figures.
#pragma once

struct SceneStart {
  const char *program, *scene, *start;
};
inline constexpr SceneStart kSceneStarts[] = {
    {"wavlor", "PartCredits", "0x0000"},
    {"wavlor", "PartTitle", "0x0420"},
    {"wavlor", "PartParticles", "0x0800"},
    {"wavlor", "PartTunnel", "0x0b00"},
    {"wavlor", "PartVertexPlasma", "0x0e00"},
    {"wavlor", "PartPulseCube", "0x1100"},
    {"wavlor", "PartCity", "0x1500"},
    {"wavlor", "PartEye", "0x1700"},
    {"wavlor", "PartEyeGore", "0x1900"},
    {"wavlor", "PartFinal", "0x1b00"},
    {"wavlor2", "PartLights", "0x0000"},
    {"wavlor2", "PartSparks", "0x0400"},
    {"wavlor2", "PartTunnelFlight", "0x0710"},
    {"wavlor2", "PartBumpBlobs", "0x0b00"},
    {"wavlor2", "PartDotCloud", "0x0e00"},
    {"wavlor2", "PartObjectGrid", "0x1100"},
    {"wavlor2", "PartPanels", "0x1400"},
    {"wavlor2", "PartPanels, lightning", "0x1500"},
    {"wavlor2", "PartWobble", "0x1a00"},
    {"wavlor2", "PartFinale", "0x1f00"},
    {"wavlor2", "PartEndScroll", "0x2400"},
};
