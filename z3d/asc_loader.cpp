// The ASC mesh loader: line reader, parser of the first triangle mesh, and filling the object.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>

#include "asc_parse.h"
#include "variant.h"

namespace {

// Meshes of these shows have hundreds of vertices; a declared count beyond
// this is a damaged file, not a mesh to allocate for.
constexpr long kMaxCount = 1 << 20;
// Coordinates become 16.16 fixed-point values.
constexpr long kCoordinateLimit = 32768;

// A decimal number as the C library's atoi reads it (white space, sign,
// digits up to the first non-digit), but saturating instead of overflowing.
long ParseDecimal(const char *text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    if (value < LONG_MAX / 100) value = value * 10 + (*text - '0');
  }
  return negative ? -value : value;
}

// The position n characters on, but never past the end of the line.
const char *Skip(const char *text, int n) {
  for (; n > 0 && *text; --n) ++text;
  return text;
}

bool StartsWith(const char *line, const char *start) {
  return std::strncmp(line, start, std::strlen(start)) == 0;
}

AscOutcome Failure(int status, std::string message) {
  return {status, std::move(message), ""};
}

AscOutcome Malformed(const char *filename, const std::string &what) {
  return Failure(1, std::string(filename) + ": " + what + "\n");
}

AscOutcome UnexpectedEnd(const char *filename) {
  AscOutcome outcome = Failure(2, "Unexpected EOF\n");
  outcome.naming = std::string(filename) + ": the mesh ends too early";
  return outcome;
}

// Reads the next line for a search that may use a last line without a line
// feed; false once nothing is left.
bool NextLine(AscStream &stream, char *line) {
  return LoadLine(&stream, line) == 1 || line[0] != '\0';
}

// Coordinates are read in whole units: an export in small units (a car a few
// units long) falls onto a handful of points and draws as nothing useful.
void WarnIfCollapsed(const char *filename, const AscMesh &mesh) {
  size_t count = mesh.vertices.size();
  if (count < 8) return;
  std::set<std::tuple<int, int, int>> points;
  for (const AscMesh::Triple &v : mesh.vertices) points.insert({v.a, v.b, v.c});
  if (points.size() * 2 >= count) return;
  std::fprintf(stderr,
               "\n%s: its %zu vertices fall on %zu point%s in whole units; scale the export up\n",
               filename, count, points.size(), points.size() == 1 ? "" : "s");
}

}  // namespace

int AscStream::get() {
  if (taken > limit) return EOF;
  int c = pack ? pack_getc(pack) : file ? std::fgetc(file) : EOF;
  if (c == EOF) return EOF;
  // A byte past the limit ends the input: a line that never ends (/dev/zero) ends there.
  return ++taken > limit ? EOF : c;
}

int LoadLine(AscStream *stream, char *buffer) {
  int length = 0;
  for (;;) {
    int c = stream->get();
    if (c == EOF || c == 0xff) {
      buffer[length] = '\0';
      return 0;
    }
    if (c == '\n') {
      buffer[length] = '\0';
      return 1;
    }
    if (length < kAscLineSize - 1) buffer[length++] = char(c);
  }
}

namespace {

AscOutcome ParseFirstMesh(AscStream &stream, const char *header, const char *filename,
                          AscMesh &mesh) {
  char line[kAscLineSize];
  // The first named object that is a triangle mesh.
  for (;;) {
    if (!NextLine(stream, line)) return UnexpectedEnd(filename);
    if (!StartsWith(line, header)) continue;
    if (!NextLine(stream, line)) return UnexpectedEnd(filename);
    if (StartsWith(line, "Tri-mesh")) break;
  }

  const char *firstColon = std::strchr(line, ':');
  const char *capitalF = firstColon ? std::strchr(firstColon, 'F') : nullptr;
  const char *secondColon = firstColon ? std::strchr(firstColon + 1, ':') : nullptr;
  if (!capitalF || !secondColon) {
    return Malformed(filename, "mesh line without \"Vertices: N Faces: M\"");
  }
  const char *vertexDigits = Skip(firstColon, 2);
  std::string vertexCountText(vertexDigits, vertexDigits < capitalF ? capitalF : vertexDigits);
  long vertexCount = ParseDecimal(vertexCountText.c_str());
  long faceCount = ParseDecimal(Skip(secondColon, 2));
  if (vertexCount < 0 || faceCount < 0 || vertexCount > kMaxCount || faceCount > kMaxCount) {
    return Malformed(filename, "mesh declares " + std::to_string(vertexCount) + " vertices and " +
                                   std::to_string(faceCount) + " faces");
  }
  if (!NextLine(stream, line)) return UnexpectedEnd(filename);  // the vertex list's title

  long found = 0;
  for (;;) {
    if (!NextLine(stream, line)) return UnexpectedEnd(filename);
    if (StartsWith(line, "Face list:")) break;
    const char *xAt = std::strstr(line, "X:");
    if (!xAt) continue;
    ++found;
    const char *yAt = std::strstr(xAt + 2, "Y:");
    const char *zAt = yAt ? std::strstr(yAt + 2, "Z:") : nullptr;
    if (!zAt) return Malformed(filename, "vertex line without X:, Y: and Z:");
    // The number follows its colon, after any separators: exports write both
    // "X: -1.5" and "X:-1.5".
    long x = ParseDecimal(Skip(xAt, 2)), y = ParseDecimal(Skip(yAt, 2)),
         z = ParseDecimal(Skip(zAt, 2));
    for (long coordinate : {x, y, z}) {
      if (coordinate <= -kCoordinateLimit || coordinate >= kCoordinateLimit) {
        return Malformed(
            filename, "vertex " + std::to_string(found - 1) + " has a coordinate beyond +-32767");
      }
    }
    if (found <= vertexCount) mesh.vertices.push_back({int(x), int(y), int(z)});
  }
  if (found != vertexCount) {
    char message[96];
    std::snprintf(message, sizeof message, "Error while parsing vertexes (%d found,%ld expexted)",
                  int(found), vertexCount);
    AscOutcome outcome = Failure(1, message);
    outcome.naming = std::string(filename) + ": its mesh line declares " +
                     std::to_string(vertexCount) + " vertices, its vertex list holds " +
                     std::to_string(found);
    return outcome;
  }

  for (long face = 0; face < faceCount; ++face) {
    do {
      if (LoadLine(&stream, line) == 0) return UnexpectedEnd(filename);
    } while (!std::strstr(line, "Face"));
    const char *aAt = std::strstr(line, "A:");
    const char *bAt = aAt ? std::strstr(aAt + 2, "B:") : nullptr;
    const char *cAt = bAt ? std::strstr(bAt + 2, "C:") : nullptr;
    if (!cAt) return Malformed(filename, "face line without A:, B: and C:");
    long indices[3] = {ParseDecimal(aAt + 2), ParseDecimal(bAt + 2), ParseDecimal(cAt + 2)};
    for (long index : indices) {
      if (index < 0 || index >= vertexCount) {
        return Malformed(filename, "face " + std::to_string(face) + " uses vertex " +
                                       std::to_string(index) + ", outside 0.." +
                                       std::to_string(vertexCount - 1));
      }
    }
    mesh.faces.push_back({int(indices[0]), int(indices[1]), int(indices[2])});
  }
  return {};
}

// Opens a mesh file without waiting on a FIFO; null when it cannot be opened. Anything but a
// regular file of at most kAscSizeLimit bytes is refused with its reason.
FILE *OpenMeshFile(const char *filename, AscOutcome *refusal) {
  int descriptor = open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status;
  if (fstat(descriptor, &status) != 0) {
    *refusal = Malformed(filename, std::string("cannot be read: ") + std::strerror(errno));
  } else if (!S_ISREG(status.st_mode)) {
    const char *kind = S_ISDIR(status.st_mode)    ? "a folder"
                       : S_ISFIFO(status.st_mode) ? "a FIFO"
                       : S_ISCHR(status.st_mode)  ? "a character device"
                                                  : "not a regular file";
    *refusal = Malformed(filename, std::string("is ") + kind + ", not a mesh file");
  } else if (status.st_size > kAscSizeLimit) {
    *refusal =
        Malformed(filename, "is " + std::to_string(status.st_size) + " bytes, more than the " +
                                std::to_string(kAscSizeLimit) + " bytes a mesh may take");
  }
  FILE *file = refusal->status == 0 ? fdopen(descriptor, "rb") : nullptr;
  if (!file) close(descriptor);
  return file;
}

}  // namespace

AscOutcome ParseAsc(AscStream &stream, const char *header, const char *filename, AscMesh &mesh) {
  AscOutcome outcome = ParseFirstMesh(stream, header, filename, mesh);
  if (outcome.status != 0 && stream.taken > stream.limit) {
    return Malformed(filename,
                     "goes on past the " + std::to_string(stream.limit) + " bytes a mesh may take");
  }
  return outcome;
}

int Z3DLoadObjectASC(const char *filename, Z3DObject *object) {
  const Z3DSettings &settings = Z3DCurrentSettings();
  AscStream stream;
  AscOutcome outcome;
  if (settings.packfiles) {
    stream.pack = pack_fopen(filename, F_READ);
  } else {
    stream.file = OpenMeshFile(filename, &outcome);
  }
  if (!stream.pack && !stream.file && outcome.status == 0) {
    std::fprintf(stderr, "\n%s: cannot open the mesh; its object stays empty\n", filename);
    return 0;
  }
  AscMesh mesh;
  if (outcome.status == 0) outcome = ParseAsc(stream, settings.header, filename, mesh);
  if (stream.pack) pack_fclose(stream.pack);
  if (stream.file) std::fclose(stream.file);
  if (outcome.status != 0) {
    // Meshes load while the progress dots run: the message starts a line of its
    // own, after a line naming the mesh where the message alone would not.
    std::putchar('\n');
    std::fflush(stdout);
    if (!outcome.naming.empty()) std::fprintf(stderr, "%s\n", outcome.naming.c_str());
    std::fputs(outcome.message.c_str(), stdout);
    if (outcome.message.back() != '\n') std::putchar('\n');
    std::fflush(stdout);
    std::exit(outcome.status);
  }

  Z3DDeleteObject(object);
  size_t vertexCount = mesh.vertices.size(), faceCount = mesh.faces.size();
  object->vertices = static_cast<V3D *>(std::calloc(vertexCount + 1, sizeof(V3D)));
  object->rotated = static_cast<V3D *>(std::calloc(vertexCount + 1, sizeof(V3D)));
  object->projected = static_cast<V3D *>(std::calloc(vertexCount + 1, sizeof(V3D)));
  object->faces = static_cast<Z3DFace *>(std::calloc(faceCount + 1, sizeof(Z3DFace)));
  if (!object->vertices || !object->rotated || !object->projected || !object->faces) {
    std::printf("%s: not enough memory for the mesh\n", filename);
    std::exit(1);
  }
  for (size_t i = 0; i < vertexCount; ++i) {
    object->vertices[i].x = itofix(mesh.vertices[i].a);
    object->vertices[i].y = itofix(mesh.vertices[i].b);
    object->vertices[i].z = itofix(mesh.vertices[i].c);
  }
  for (size_t i = 0; i < faceCount; ++i) {
    object->faces[i].va = mesh.faces[i].a;
    object->faces[i].vb = mesh.faces[i].b;
    object->faces[i].vc = mesh.faces[i].c;
  }
  object->vertexCount = int32_t(vertexCount);
  object->faceCount = int32_t(faceCount);
  WarnIfCollapsed(filename, mesh);
  return 1;
}
