// The ten meshes: five mesh files of wavlor and five datafile meshes of wavlor2.
#pragma once

#include <string>
#include <vector>

#include "mesh.h"

// wavlor, read from "world.asc", "cube.asc", "patate.asc", "bizar.asc", "bizar2.asc".
Mesh WorldMesh();
Mesh CubeMesh();
Mesh PatateMesh();
Mesh BizarMesh();
Mesh Bizar2Mesh();

// wavlor2, stored as "ASCtrois", "ASCcity", "ASCsalle", "ASCbrastel", "ASCautre".
Mesh TroisMesh();
Mesh CityMesh();
Mesh SalleMesh();
Mesh BrastelMesh();
Mesh AutreMesh();

// wavlor's five mesh files as the build writes them.
struct WavlorMeshFile {
  const char *file;
  std::string text;
};
std::vector<WavlorMeshFile> WavlorMeshFiles();

// wavlor2's five meshes as stored in its datafile, by object name.
struct Wavlor2Mesh {
  const char *name;
  std::string text;
};
std::vector<Wavlor2Mesh> Wavlor2Meshes();
