// libFuzzer target for the ASC mesh parser: any input must be read without touching memory
// outside the parser's buffers, and a mesh it accepts only refers to vertices it has.
#include <cstdint>
#include <cstdio>

#include "asc_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  for (const char *header : {"Named object:", "Named Object:"}) {
    FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!file) return 0;
    AscStream stream;
    stream.file = file;
    AscMesh mesh;
    AscOutcome outcome = ParseAsc(stream, header, "fuzz.asc", mesh);
    std::fclose(file);
    if (outcome.status != 0) {
      if (outcome.message.empty()) __builtin_trap();
      continue;
    }
    for (const AscMesh::Triple &face : mesh.faces) {
      for (int index : {face.a, face.b, face.c}) {
        if (index < 0 || size_t(index) >= mesh.vertices.size()) __builtin_trap();
      }
    }
  }
  return 0;
}
