// The ASC mesh loader: well-formed exports, the quirks of the format, and damaged files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "asc_parse.h"
#include "z3d.h"

namespace {

// A small export: a camera first, then a three-vertex, one-face mesh.
const std::string kTriangle =
    "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n"
    "\n"
    "Named object: \"cam\"\n"
    "Camera (60.0mm)\n"
    "Named object: \"tri\"\n"
    "Tri-mesh, Vertices: 3     Faces: 1\n"
    "Vertex list:\n"
    "Vertex 0:  X: 12.9     Y: -0.5     Z: -3.5\n"
    "Vertex 1:  X: -10     Y: 20     Z: 0\n"
    "Vertex 2:  X:-7     Y: 32767     Z: -32767\n"
    "Face list:\n"
    "Face 0:    A:0 B:2 C:1 AB:1 BC:1 CA:1\n"
    "Smoothing:  1\n";

// Changes the first occurrence only. A pattern that is not found fails the test and returns the
// text unchanged, so an edit to kTriangle that breaks a case's pattern is reported here by that
// pattern.
std::string Replace(std::string text, const std::string &from, const std::string &to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Keeps the mesh beside the outcome, so one call lets a test check both the refusal and what was
// read.
struct Parsed {
  AscOutcome outcome;
  AscMesh mesh;
};

// Feeds the text to the parser through an in-memory FILE, so the parser tests need no files on
// disk. The default header is the spelling used in kTriangle.
Parsed Parse(const std::string &text,
             const char *header = "Named object:", long limit = kAscSizeLimit) {
  Parsed parsed;
  FILE *file = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
  // fmemopen may refuse a length of zero, so an empty text is read from /dev/null, which is at its
  // end at once.
  if (text.empty()) file = std::fopen("/dev/null", "rb");
  AscStream stream;
  stream.file = file;
  stream.limit = limit;
  parsed.outcome = ParseAsc(stream, header, "mesh.asc", parsed.mesh);
  std::fclose(file);
  return parsed;
}

// The camera stands before the mesh, so this also checks that an object without a mesh line is
// passed over.
TEST(AscLoader, ReadsTheFirstMeshWithTheFormatsQuirks) {
  Parsed parsed = Parse(kTriangle);
  ASSERT_EQ(parsed.outcome.status, 0) << parsed.outcome.message;
  ASSERT_EQ(parsed.mesh.vertices.size(), 3u);
  // Fractions are dropped toward zero; a number glued to its colon keeps its sign.
  const int expected[3][3] = {{12, 0, -3}, {-10, 20, 0}, {-7, 32767, -32767}};
  for (int i = 0; i < 3; ++i) {
    // The fields a, b and c of a vertex hold X, Y and Z. In vertex 0, -0.5 becomes 0 and -3.5
    // becomes -3, where rounding down would give -1 and -4.
    EXPECT_EQ(parsed.mesh.vertices[i].a, expected[i][0]) << i;
    EXPECT_EQ(parsed.mesh.vertices[i].b, expected[i][1]) << i;
    EXPECT_EQ(parsed.mesh.vertices[i].c, expected[i][2]) << i;
  }
  ASSERT_EQ(parsed.mesh.faces.size(), 1u);
  // The edge flags CA:1 and AB:1 also contain the texts A: and B:, but with the value 1. Expecting
  // 0 and 2 shows that the corners were read and not the flags.
  EXPECT_EQ(parsed.mesh.faces[0].a, 0);
  EXPECT_EQ(parsed.mesh.faces[0].b, 2);
  EXPECT_EQ(parsed.mesh.faces[0].c, 1);
}

// Both long lines exceed the 255 characters kept of a line: one of 400 before the first header and
// one of 304 after the face. What is cut off must not be taken for further lines of the mesh.
TEST(AscLoader, CarriageReturnsAndLongLinesReadLikePlainLines) {
  std::string crlf;
  for (char c : kTriangle) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string longLines =
      std::string(400, '#') + "\n" + Replace(kTriangle, "Smoothing", std::string(300, 'S'));
  for (const std::string &text : {crlf, longLines}) {
    Parsed parsed = Parse(text);
    ASSERT_EQ(parsed.outcome.status, 0) << parsed.outcome.message;
    EXPECT_EQ(parsed.mesh.vertices[2].b, 32767);
    EXPECT_EQ(parsed.mesh.faces[0].b, 2);
  }
}

// The header is matched with its case. A spelling that is not found counts as no header at all, so
// the reading runs to the end of the input and gives status 2.
TEST(AscLoader, EachProgramKnowsOnlyItsOwnHeaderSpelling) {
  EXPECT_EQ(Parse(kTriangle, "Named Object:").outcome.status, 2);
  std::string capital = kTriangle;
  // Replace changes one occurrence a call, and both the camera and the mesh have a header. The
  // loop ends because the new spelling no longer matches the one searched for.
  while (capital.find("Named object:") != std::string::npos) {
    capital = Replace(capital, "Named object:", "Named Object:");
  }
  EXPECT_EQ(Parse(capital, "Named Object:").outcome.status, 0);
  EXPECT_EQ(Parse(capital, "Named object:").outcome.status, 2);
}

// The message is only the beginning of the expected text, and what labels the case in a failure.
struct DamagedCase {
  const char *what;
  std::string text;
  int status;
  const char *message;
};

// Status 2 marks input that ends too early, status 1 input that contradicts itself or goes out of
// range. The coordinates 32768 and -32768 lie one past the values the first test accepts, so
// together they fix both limits. In the last case 260 spaces push Z: beyond the 255 characters
// kept of a line, so the parser never sees it.
TEST(AscLoader, DamagedFilesGetAMessageAndAStatus) {
  // Stopping one character before Smoothing also drops the line feed of the face line. The face is
  // complete, but its line counts as cut off.
  const std::string noFinalLineFeed = kTriangle.substr(0, kTriangle.find("Smoothing") - 1);
  const DamagedCase cases[] = {
      {"empty file", "", 2, "Unexpected EOF\n"},
      {"no header", "just some text\nand more\n", 2, "Unexpected EOF\n"},
      {"ends after the header", "Named object: \"tri\"\n", 2, "Unexpected EOF\n"},
      {"ends after the mesh line", kTriangle.substr(0, kTriangle.find("Vertex list")), 2,
       "Unexpected EOF\n"},
      {"ends before the face list", kTriangle.substr(0, kTriangle.find("Face list")), 2,
       "Unexpected EOF\n"},
      {"last face line without line feed", noFinalLineFeed, 2, "Unexpected EOF\n"},
      {"byte 0xFF ends the input",
       Replace(kTriangle, "Face 0:",
               "\xff"
               "Face 0:"),
       2, "Unexpected EOF\n"},
      {"more vertex lines than declared", Replace(kTriangle, "Vertices: 3", "Vertices: 2"), 1,
       "Error while parsing vertexes (3 found,2 expexted)"},
      {"fewer vertex lines than declared", Replace(kTriangle, "Vertices: 3", "Vertices: 4"), 1,
       "Error while parsing vertexes (3 found,4 expexted)"},
      {"mesh line without counts",
       Replace(kTriangle, "Tri-mesh, Vertices: 3     Faces: 1", "Tri-mesh"), 1,
       "mesh.asc: mesh line without"},
      {"mesh line without capital F", Replace(kTriangle, "Faces:", "faces:"), 1,
       "mesh.asc: mesh line without"},
      {"negative count", Replace(kTriangle, "Vertices: 3", "Vertices: -3"), 1,
       "mesh.asc: mesh declares -3 vertices and 1 faces"},
      {"absurd count", Replace(kTriangle, "Faces: 1", "Faces: 99999999999999999999999"), 1,
       "mesh.asc: mesh declares 3 vertices and"},
      {"face index past the vertices", Replace(kTriangle, "C:1 AB", "C:3 AB"), 1,
       "mesh.asc: face 0 uses vertex 3, outside 0..2"},
      {"negative face index", Replace(kTriangle, "A:0", "A:-1"), 1,
       "mesh.asc: face 0 uses vertex -1, outside 0..2"},
      {"face line without C:", Replace(kTriangle, "C:1 AB:1 BC:1 CA:1", "D:1"), 1,
       "mesh.asc: face line without A:, B: and C:"},
      {"coordinate too large", Replace(kTriangle, "Y: 32767", "Y: 32768"), 1,
       "mesh.asc: vertex 2 has a coordinate beyond"},
      {"coordinate too small", Replace(kTriangle, "Z: -32767", "Z: -32768"), 1,
       "mesh.asc: vertex 2 has a coordinate beyond"},
      {"vertex line without Z:", Replace(kTriangle, "Z: 0", "W: 0"), 1,
       "mesh.asc: vertex line without X:, Y: and Z:"},
      {"Z: cut off by a long line",
       Replace(kTriangle, "Y: 20     Z: 0", "Y: 20" + std::string(260, ' ') + "Z: 0"), 1,
       "mesh.asc: vertex line without X:, Y: and Z:"},
  };
  for (const DamagedCase &c : cases) {
    Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.outcome.status, c.status) << c.what;
    // Searching backwards from position 0 can match only at the start, so the result is 0 for a
    // message that begins as expected and npos otherwise.
    EXPECT_EQ(parsed.outcome.message.rfind(c.message, 0), 0u)
        << c.what << ": " << parsed.outcome.message;
  }
}

// Input past the limit ends the reading (a line of zeros from /dev/zero never ends by itself);
// a mesh read before the limit is kept. A message that does not name the mesh comes with a line
// that does.
TEST(AscLoader, InputPastTheLimitIsRefusedAndEveryRefusalNamesTheMesh) {
  // Small enough to overrun with short texts, yet larger than kTriangle, which has to fit before
  // the limit.
  const long kLimit = 4096;
  const struct {
    const char *what;
    std::string text;
    int status;
    const char *message, *naming;
  } cases[] = {
      {"a line that never ends", std::string(kLimit + 1, '\0'), 1,
       "mesh.asc: goes on past the 4096 bytes a mesh may take\n", ""},
      {"lines up to the limit", std::string(kLimit, '\n'), 2, "Unexpected EOF\n",
       "mesh.asc: the mesh ends too early"},
      {"a mesh before the limit", kTriangle + std::string(kLimit, 'x'), 0, "", ""},
      {"more vertex lines than declared", Replace(kTriangle, "Vertices: 3", "Vertices: 2"), 1,
       "Error while parsing vertexes (3 found,2 expexted)",
       "mesh.asc: its mesh line declares 2 vertices, its vertex list holds 3"},
  };
  // The first two cases lie on either side of the limit. 4097 zero bytes without a line feed go
  // past it inside one line and give status 1; 4096 line feeds stop exactly at it and read as an
  // ordinary early end, status 2.
  for (const auto &c : cases) {
    Parsed parsed = Parse(c.text, "Named object:", kLimit);
    EXPECT_EQ(parsed.outcome.status, c.status) << c.what;
    // Compared whole, unlike the beginnings in the damaged cases, so an accepted mesh must leave
    // the message empty.
    EXPECT_EQ(parsed.outcome.message, c.message) << c.what;
    EXPECT_EQ(parsed.outcome.naming, c.naming) << c.what;
  }
}

// Counts of zero agree with lists of zero lines, so this is accepted, while a negative count or a
// missing list is refused.
TEST(AscLoader, AnEmptyMeshIsAMesh) {
  Parsed parsed = Parse(
      "Named object: \"none\"\nTri-mesh, Vertices: 0     Faces: 0\nVertex list:\nFace list:\n");
  EXPECT_EQ(parsed.outcome.status, 0) << parsed.outcome.message;
  EXPECT_TRUE(parsed.mesh.vertices.empty());
}

TEST(LoadLine, KeepsAtMost255CharactersAndTellsHowTheLineEnded) {
  std::string text = std::string(300, 'a') + "\nlast";
  FILE *file = fmemopen(text.data(), text.size(), "rb");
  AscStream stream;
  stream.file = file;
  char line[kAscLineSize];
  // Filled with a non-zero character, so strlen finds the right length only if LoadLine writes the
  // closing zero itself.
  std::memset(line, 'z', sizeof line);
  // 1 tells that a line feed ended the line. The 45 characters past the 255 kept are read and
  // dropped; otherwise the next call would return them instead of the last line.
  EXPECT_EQ(LoadLine(&stream, line), 1);
  EXPECT_EQ(std::strlen(line), 255u);
  // 0 tells that the input ended before a line feed, yet the text read up to there is still handed
  // over.
  EXPECT_EQ(LoadLine(&stream, line), 0);
  EXPECT_STREQ(line, "last");
  // A further call at the end empties the line, so a caller does not see the previous text again.
  EXPECT_EQ(LoadLine(&stream, line), 0);
  EXPECT_STREQ(line, "");
  std::fclose(file);
}

// Z3DLoadObjectASC takes a path and not a stream, so these tests go through real files.
class AscFileTest : public ::testing::Test {
 protected:
  // The temporary stream is closed at the end of its statement, so the text is written out before
  // the path is returned. A name used again overwrites the earlier file.
  std::string Write(const std::string &name, const std::string &text) {
    std::string path = (std::filesystem::path(::testing::TempDir()) / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_F(AscFileTest, BothProgramsFillTheObjectFromAFile) {
  for (Z3DVariant variant : {Z3DVariant::wavlor, Z3DVariant::wavlor2}) {
    Z3DSelectVariant(variant);
    std::string text = kTriangle;
    // wavlor2 looks for the capital spelling, so both headers are rewritten for it; the rest of
    // the mesh stays the same for both programs.
    if (variant == Z3DVariant::wavlor2) {
      while (text.find("Named object:") != std::string::npos) {
        text = Replace(text, "Named object:", "Named Object:");
      }
    }
    Z3DObject object;
    Z3DInitObject(&object);
    ASSERT_EQ(Z3DLoadObjectASC(Write("tri.asc", text).c_str(), &object), 1);
    ASSERT_EQ(object.vertexCount, 3);
    ASSERT_EQ(object.faceCount, 1);
    // Object coordinates are 16.16 fixed point, so 12 is stored as 12 * 65536. The largest whole
    // number this format holds is 32767, the same as the parser's limit.
    EXPECT_EQ(object.vertices[0].x, itofix(12));
    EXPECT_EQ(object.vertices[2].z, itofix(-32767));
    EXPECT_EQ(object.faces[0].vb, 2);
    // The export says nothing of visible or rendering, so these two values come from initialising
    // or loading the object.
    EXPECT_EQ(object.faces[0].visible, 0);
    EXPECT_EQ(object.rendering, 2);
    Z3DDeleteObject(&object);
  }
}

// A missing file returns 0 and lets the program go on, in both variants, whereas a damaged one
// ends the process.
TEST_F(AscFileTest, AMissingFileLeavesTheObjectEmpty) {
  for (Z3DVariant variant : {Z3DVariant::wavlor, Z3DVariant::wavlor2}) {
    Z3DSelectVariant(variant);
    Z3DObject object;
    Z3DInitObject(&object);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Z3DLoadObjectASC("/nonexistent/mesh.asc", &object), 0);
    // A misnamed replacement mesh is named, not silently dropped.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "\n/nonexistent/mesh.asc: cannot open the mesh; its object stays empty\n");
    EXPECT_EQ(object.vertexCount, 0);
    EXPECT_EQ(object.vertices, nullptr);
  }
}

// A unit cube as an export writes it: glued numbers, fractions, eight corners.
std::string CubeExport(double half) {
  std::string text = "Named object: \"cube\"\nTri-mesh, Vertices: 8     Faces: 1\nVertex list:\n";
  // Bits 0, 1 and 2 of i choose the signs of X, Y and Z. Vertex 0 is the all-negative corner,
  // vertex 7 the all-positive one, and vertex 5, binary 101, has only Y negative.
  for (int i = 0; i < 8; ++i) {
    char line[96];
    // The longest line used here, with half at 40.5, takes 58 characters. snprintf would cut one
    // that did not fit and lose its line feed.
    std::snprintf(line, sizeof line, "Vertex %d:  X:%.6f     Y:%.6f     Z:%.6f\n", i,
                  i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half);
    text += line;
  }
  return text + "Face list:\nFace 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1\n";
}

// Fractions are dropped before the points are compared. With 0.4 all eight corners become 0,0,0
// and the warning appears; with 1.013187 they become plus or minus 1 and stay eight different
// points.
TEST_F(AscFileTest, AMeshInSmallUnitsLoadsWithAWarningToScaleItUp) {
  Z3DSelectVariant(Z3DVariant::wavlor);
  const struct {
    double half;
    int corner;  // the whole-unit coordinate of the last corner
    bool warned;
  } cases[] = {{0.4, 0, true}, {1.013187, 1, false}, {40.5, 40, false}};
  for (const auto &c : cases) {
    Z3DObject object;
    Z3DInitObject(&object);
    std::string path = Write("cube.asc", CubeExport(c.half));
    ::testing::internal::CaptureStderr();
    // The warning does not refuse the mesh: the load still returns 1 and fills the object.
    ASSERT_EQ(Z3DLoadObjectASC(path.c_str(), &object), 1);
    std::string warning = ::testing::internal::GetCapturedStderr();
    // The sign glued to the colon is kept.
    EXPECT_EQ(object.vertices[0].x, itofix(-c.corner)) << c.half;
    EXPECT_EQ(object.vertices[7].z, itofix(c.corner)) << c.half;
    EXPECT_EQ(warning, c.warned ? "\n" + path +
                                      ": its 8 vertices fall on 1 point in whole units; scale "
                                      "the export up\n"
                                : "")
        << c.half;
    Z3DDeleteObject(&object);
  }
}

TEST_F(AscFileTest, DamagedFilesEndTheProcessWithTheirStatus) {
  // In this style each death test starts the test program afresh and runs this test again up to
  // the statement, so the files above are written again in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Z3DSelectVariant(Z3DVariant::wavlor);
  std::string tooMany = Write("many.asc", Replace(kTriangle, "Vertices: 3", "Vertices: 2"));
  std::string cut = Write("cut.asc", kTriangle.substr(0, kTriangle.find("Smoothing") - 1));
  // One object serves both checks, because each load happens in a child process and leaves the
  // parent's object as initialised.
  Z3DObject object;
  Z3DInitObject(&object);
  // The messages go to standard output; send it where the death test looks.
  EXPECT_EXIT((dup2(2, 1), Z3DLoadObjectASC(tooMany.c_str(), &object)),
              ::testing::ExitedWithCode(1),
              "Error while parsing vertexes \\(3 found,2 expexted\\)");
  // The exit status is the parser's own: 2 for a mesh cut short, against 1 for the wrong count
  // above.
  EXPECT_EXIT((dup2(2, 1), Z3DLoadObjectASC(cut.c_str(), &object)), ::testing::ExitedWithCode(2),
              "Unexpected EOF");
}

TEST(AscLoader, Wavlor2ReadsMeshesStoredInItsDatafile) {
  Z3DSelectVariant(Z3DVariant::wavlor2);
  // Allegro's packfile names take an object inside a datafile after the #, so the loader gets this
  // mesh through the same path argument as a plain file.
  std::string path = std::string(ASSET_DIR) + "/wavlor2.dat#ASCcity";
  Z3DObject object;
  Z3DInitObject(&object);
  // Asserted, so that the loop below does not go through the faces of an object that failed to
  // load.
  ASSERT_EQ(Z3DLoadObjectASC(path.c_str(), &object), 1);
  EXPECT_GT(object.faceCount, 0);
  for (int i = 0; i < object.faceCount; ++i) {
    EXPECT_LT(object.faces[i].vc, object.vertexCount);
  }
  Z3DDeleteObject(&object);
}

}  // namespace
