// Triangle meshes as records and their 3D Studio ASCII export text.
#pragma once

#include <string>
#include <vector>

struct MeshVertex {
  int x, y, z;
};

struct MeshFace {
  int a, b, c;
};

// Every face is wound so that (b - a) x (c - a) points out of the solid: the engine's
// back-face test then hides the faces turned away from the camera.
struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<MeshFace> faces;
};

// 3D Studio ASCII export text. `header` is "Named object:" or "Named Object:", as the reading
// program spells it. An export opens with the ambient light line, then lists the scene's
// objects: cameras and lights as the modeller wrote them, meshes with their vertex and face
// lists, each face followed by its material and smoothing group.
std::string AscHeaderText();
std::string AscCamera(const std::string &header, const std::string &name, MeshVertex position,
                      MeshVertex target);
std::string AscLight(const std::string &header, const std::string &name, MeshVertex position);
std::string FormatAscMesh(const Mesh &mesh, const std::string &header, const std::string &name,
                          const std::string &material);
// A whole export holding one mesh.
std::string FormatAsc(const Mesh &mesh, const std::string &header, const std::string &name);
