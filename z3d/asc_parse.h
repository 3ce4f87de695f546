// Reading 3D Studio ASCII meshes: line reader and parser, apart from the object they fill.
#pragma once

#include <allegro.h>

#include <cstdio>
#include <string>
#include <vector>

// A mesh file read byte by byte, from a plain file or through Allegro's packfiles.
struct AscStream {
  FILE *file = nullptr;
  PACKFILE *pack = nullptr;
  int get();  // a byte, or EOF
};

constexpr int kAscLineSize = 256;

// Reads one line into buffer (kAscLineSize bytes, NUL-terminated, at most 255
// characters kept; the rest of a longer line is dropped). The line feed is not
// kept. Returns 1 if the line ended at a line feed, 0 at the end of input (a
// byte 0xFF counts as the end of input).
int LoadLine(AscStream *stream, char *buffer);

struct AscMesh {
  struct Triple {
    int a, b, c;
  };
  std::vector<Triple> vertices;  // x, y, z in whole object units
  std::vector<Triple> faces;     // vertex indices
};

struct AscOutcome {
  int status = 0;       // 0 when the mesh was read, else the exit status
  std::string message;  // what to print when status is not 0
};

// Reads the first triangle mesh that follows `header`. Never reads or writes
// outside its buffers, whatever the input holds.
AscOutcome ParseAsc(AscStream &stream, const char *header, const char *filename, AscMesh &mesh);
