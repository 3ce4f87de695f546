// Reading 3D Studio ASCII meshes: line reader and parser, apart from the object they fill.
#pragma once

#include <allegro.h>

#include <cstdio>
#include <string>
#include <vector>

// The meshes of these shows take up to 32 KB; a file larger than this is no mesh to read.
constexpr long kAscSizeLimit = 4 << 20;

// A mesh file read byte by byte, from a plain file or through Allegro's packfiles.
struct AscStream {
  FILE *file = nullptr;
  PACKFILE *pack = nullptr;
  long limit = kAscSizeLimit;  // the input ends after this many bytes
  long taken = 0;              // bytes read; limit + 1 once the input went on past the limit
  int get();                   // a byte, or EOF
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
  std::string naming;   // a line naming the mesh, for a message that does not
};

// Reads the first triangle mesh that follows `header`. Never reads or writes
// outside its buffers, whatever the input holds; an input that goes on past the stream's limit
// is refused as too large.
AscOutcome ParseAsc(AscStream &stream, const char *header, const char *filename, AscMesh &mesh);
