// 3D Studio ASCII export text of triangle meshes.
#include "asc_writer.h"

#include <cstdio>

// Builds the text of a scene export as separate strings that a caller joins, with the ambient
// light line first and the camera, light and mesh blocks after it. The functions share no state,
// and each block ends with a blank line, so blocks can follow one another directly. FormatAsc
// makes the shortest such export, one mesh with the material DEFAULT.
std::string AscHeaderText() {
  return "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n\n";
}

std::string AscCamera(const std::string &header, const std::string &name, MeshVertex position,
                      MeshVertex target) {
  // The whole block must fit in 255 characters, header and name included, because snprintf cuts
  // off the rest.
  char line[256];
  std::snprintf(line, sizeof line,
                "%s \"%s\"\nCamera (%d.000000mm lens):\nPosition:  X: %d     Y: %d     Z: %d\n"
                "Target:  X: %d     Y: %d     Z: %d\nBank angle: 0 degrees\n\n",
                header.c_str(), name.c_str(), 50, position.x, position.y, position.z, target.x,
                target.y, target.z);
  return line;
}

std::string AscLight(const std::string &header, const std::string &name, MeshVertex position) {
  char line[256];
  std::snprintf(line, sizeof line,
                "%s \"%s\"\nDirect light\nPosition:  X: %d     Y: %d     Z: %d\n"
                "Light color: Red=1.0 Green=0.95 Blue=0.85\n\n",
                header.c_str(), name.c_str(), position.x, position.y, position.z);
  return line;
}

std::string FormatAscMesh(const Mesh &mesh, const std::string &header, const std::string &name,
                          const std::string &material) {
  std::string text;
  // Holds only the numeric lines, which have a bounded length; names and materials are appended to
  // the string directly and may be longer.
  char line[128];
  text += header + " \"" + name + "\"\n";
  std::snprintf(line, sizeof line, "Tri-mesh, Vertices: %zu     Faces: %zu\n", mesh.vertices.size(),
                mesh.faces.size());
  text += line;
  text += "Vertex list:\n";
  for (size_t i = 0; i < mesh.vertices.size(); i++) {
    const MeshVertex &v = mesh.vertices[i];
    std::snprintf(line, sizeof line, "Vertex %zu:  X: %d     Y: %d     Z: %d\n", i, v.x, v.y, v.z);
    text += line;
  }
  text += "Face list:\n";
  // Corners are zero-based positions in the vertex list above, so a face {0, 2, 3} prints as A:0
  // B:2 C:3. Keeping their order keeps the winding.
  for (size_t i = 0; i < mesh.faces.size(); i++) {
    const MeshFace &f = mesh.faces[i];
    std::snprintf(line, sizeof line, "Face %zu:    A:%d B:%d C:%d AB:1 BC:1 CA:1\n", i, f.a, f.b,
                  f.c);
    text += line;
    text += "Material:\"" + material + "\"\n";
    text += "Smoothing:  1\n";
  }
  return text + "\n";
}

std::string FormatAsc(const Mesh &mesh, const std::string &header, const std::string &name) {
  return AscHeaderText() + FormatAscMesh(mesh, header, name, "DEFAULT");
}
