// The 3D engine's records, transformation, drawing, triangle filler and point clouds, checked on
// tiny hand-built meshes and small memory bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "z3d.h"

namespace {

// An object built by hand from whole-unit vertices and faces.
class Mesh {
 public:
  // Takes plain numbers and lets ftofix turn them into 16.16 fixed point. The spare element in
  // each array keeps calloc's size above zero for an empty list. Zeroed faces start with color 0
  // and visible 0, so a visible of 1 seen later was set by the engine. Face indices are not
  // checked against the number of points.
  Mesh(std::vector<std::array<double, 3>> points, std::vector<std::array<int, 3>> triangles) {
    Z3DInitObject(&object);
    object.vertexCount = int(points.size());
    object.faceCount = int(triangles.size());
    object.vertices = static_cast<V3D *>(std::calloc(points.size() + 1, sizeof(V3D)));
    object.rotated = static_cast<V3D *>(std::calloc(points.size() + 1, sizeof(V3D)));
    object.projected = static_cast<V3D *>(std::calloc(points.size() + 1, sizeof(V3D)));
    object.faces = static_cast<Z3DFace *>(std::calloc(triangles.size() + 1, sizeof(Z3DFace)));
    for (size_t i = 0; i < points.size(); ++i) {
      object.vertices[i].x = ftofix(points[i][0]);
      object.vertices[i].y = ftofix(points[i][1]);
      object.vertices[i].z = ftofix(points[i][2]);
    }
    for (size_t i = 0; i < triangles.size(); ++i) {
      object.faces[i].va = triangles[i][0];
      object.faces[i].vb = triangles[i][1];
      object.faces[i].vc = triangles[i][2];
    }
  }
  // The arrays from the constructor's calloc calls belong to the object and end with it, so keep a
  // Mesh in one place instead of copying it.
  ~Mesh() { Z3DDeleteObject(&object); }
  Z3DObject object;
};

class Z3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variant, the projection viewport and the drawing mode are global state. Setting them
    // before each test keeps one that ends with wavlor2 selected, such as
    // FlatFacesUseEachProgramsFiller, from changing the next.
    Z3DSelectVariant(Z3DVariant::wavlor);
    // With this viewport Allegro projects x to 160 + 160 * x / z and y to 100 + 100 * y / z, so at
    // depth 160 one unit is one pixel across but 0.625 of a pixel down.
    set_projection_viewport(0, 0, 320, 200);
    bitmap = create_bitmap_ex(8, 320, 200);
    clear_bitmap(bitmap);
    drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
  }
  void TearDown() override { destroy_bitmap(bitmap); }

  // Pixels of the given colour, as (x, y) pairs.
  std::set<std::pair<int, int>> PixelsOf(int color) const {
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < bitmap->h; ++y) {
      for (int x = 0; x < bitmap->w; ++x) {
        if (getpixel(bitmap, x, y) == color) pixels.insert({x, y});
      }
    }
    return pixels;
  }

  BITMAP *bitmap = nullptr;
};

TEST_F(Z3DTest, AnEmptyObjectHasItsDefaultsAndDoesNothingHarmful) {
  Z3DObject object;
  // Filling the record with 0xa5 first shows that Z3DInitObject sets the checked fields itself and
  // does not count on zeroed memory.
  std::memset(&object, 0xa5, sizeof object);
  Z3DInitObject(&object);
  EXPECT_EQ(object.rendering, 2);
  EXPECT_EQ(object.sorting, 0);
  EXPECT_NE(object.shading, 1);
  // Depth shading is switched on by the value 1, so any other value here leaves it off. Below,
  // scale 0x10000 is 1.0 and zNear 0x50000 is 5.0 in 16.16.
  EXPECT_EQ(object.scale, 0x10000);
  EXPECT_EQ(object.zNear, 0x50000);
  EXPECT_EQ(object.shadeDivisor, 16);
  Z3DSetObjectMap(&object, bitmap);
  Z3DPlaceObject(&object, 0, 0, itofix(100), 0, 0, 0);
  for (int mode = 0; mode <= 11; ++mode) {
    object.rendering = mode;
    Z3DRenderObject(bitmap, &object);
  }
  Z3DDeleteObject(&object);
  // The second call checks that a deleted object can be deleted again.
  Z3DDeleteObject(&object);
  EXPECT_EQ(object.vertexCount, 0);
  EXPECT_TRUE(PixelsOf(0).size() == 320u * 200u);
}

TEST_F(Z3DTest, TranslationOnlyMovesEveryVertexAlongZ) {
  // With all angles 0 the rotation has to be exact to the last fixed-point bit, fractions such as
  // 0.5 included, since the results are compared with EXPECT_EQ.
  Mesh mesh({{10, -5, 0}, {0.5, 2, 3}, {-7, 0, 100}}, {{0, 1, 2}});
  Z3DPlaceObject(&mesh.object, 0, 0, itofix(400), 0, 0, 0);
  Z3DRotateObject(&mesh.object);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mesh.object.rotated[i].x, mesh.object.vertices[i].x) << i;
    EXPECT_EQ(mesh.object.rotated[i].y, mesh.object.vertices[i].y) << i;
    EXPECT_EQ(mesh.object.rotated[i].z, mesh.object.vertices[i].z + itofix(400)) << i;
  }
  Z3DEnvMapObject(&mesh.object);
  // Vertex 0 is (10, -5, 400) after the move, and the expected u and v are x and y less the depth:
  // 10 - 400 = -390 and -5 - 400 = -405.
  EXPECT_EQ(mesh.object.projected[0].u, itofix(-390));
  EXPECT_EQ(mesh.object.projected[0].v, itofix(-405));
}

TEST_F(Z3DTest, NearTestDropsFacesReachingInFrontOfTheLimit) {
  // The limit is the default zNear of 5.0 and is inclusive: 5.0 stays, 4.99 goes. Vertex 0 lies 50
  // units nearer than the other two, so at 4.99 a single vertex is enough to drop the face.
  const struct {
    double z;
    int visible;
  } cases[] = {{4.99, 0}, {5.0, 1}, {-100, 0}, {1000, 1}};
  for (const auto &c : cases) {
    Mesh mesh({{0, 0, 0}, {1, 0, 50}, {0, 1, 50}}, {{0, 1, 2}});
    Z3DPlaceObject(&mesh.object, 0, 0, ftofix(c.z), 0, 0, 0);
    Z3DRotateObject(&mesh.object);
    EXPECT_EQ(mesh.object.faces[0].visible, c.visible) << c.z;
  }
}

// The shade is a top of 127 (wavlor) or 255 (wavlor2) less the sum of the three depths over
// shadeDivisor, 16. Depths of 160 give 480 / 16 = 30, so 97 and 225. The sum -20.5 gives -1.28,
// truncated to -1, so 128 and 256; rounding down would give 129 and 257. Depths of 3000 give 127 -
// 562 = -435, which shows that the result is not clamped.
TEST_F(Z3DTest, DepthShadingUsesEachProgramsTopAndTruncates) {
  const struct {
    Z3DVariant variant;
    double z0, z1, z2;
    int shade;
  } cases[] = {
      {Z3DVariant::wavlor, 160, 160, 160, 97},      {Z3DVariant::wavlor2, 160, 160, 160, 225},
      {Z3DVariant::wavlor, -6.5, -7, -7, 128},      {Z3DVariant::wavlor2, -6.5, -7, -7, 256},
      {Z3DVariant::wavlor, 3000, 3000, 3000, -435},
  };
  for (const auto &c : cases) {
    Z3DSelectVariant(c.variant);
    Mesh mesh({{0, 0, c.z0}, {1, 0, c.z1}, {0, 1, c.z2}}, {{0, 1, 2}});
    mesh.object.shading = 1;
    Z3DPlaceObject(&mesh.object, 0, 0, 0, 0, 0, 0);
    Z3DRotateObject(&mesh.object);
    EXPECT_EQ(mesh.object.faces[0].color, c.shade) << c.z0;
    // The shade goes to the face's three projected vertices as well as to its color.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mesh.object.projected[i].c, c.shade) << c.z0;
  }
}

// Vertex 0 has depth 0, a division by zero in the projection. It is also nearer than zNear, so the
// face is hidden and nothing is drawn, while the other vertices are still projected.
TEST_F(Z3DTest, ProjectionSurvivesZeroDepth) {
  Mesh mesh({{10, 10, 0}, {1, 0, 50}, {0, 1, 50}}, {{0, 1, 2}});
  Z3DPlaceObject(&mesh.object, 0, 0, 0, 0, 0, 0);
  Z3DRenderObject(bitmap, &mesh.object);
  EXPECT_EQ(mesh.object.faces[0].visible, 0);
  EXPECT_EQ(mesh.object.projected[1].z, itofix(50));
  EXPECT_EQ(PixelsOf(0).size(), 320u * 200u);
}

// The edges (1, 0) and (0, height) give a normal whose z is the height itself. The face is hidden
// once that z rounds to 1 or more: 0.4 rounds to 0 and stays visible, 0.5 rounds to 1 and is
// hidden, and negative values stay visible.
TEST_F(Z3DTest, BackFaceTestHidesFacesFromHalfAUnitOfNormal) {
  const struct {
    double height;
    int visible;
  } cases[] = {{0.4, 1}, {0.5, 0}, {-3, 1}};
  for (const auto &c : cases) {
    Mesh mesh({{0, 0, 0}, {1, 0, 0}, {1, c.height, 0}}, {{0, 1, 2}});
    Z3DPlaceObject(&mesh.object, 0, 0, itofix(100), 0, 0, 0);
    Z3DRotateObject(&mesh.object);
    // Rotation comes first because it sets visible from the near test; the back-face test then
    // clears it for faces turned away.
    Z3DBackFaceObject(&mesh.object);
    EXPECT_EQ(mesh.object.faces[0].visible, c.visible) << c.height;
  }
}

TEST_F(Z3DTest, SortingDrawsFarFacesFirstAndTheOrderPersists) {
  // Two overlapping flat faces: near (depth 100 each vertex) first in the file.
  Mesh mesh(
      {{-20, -20, 0}, {20, -20, 0}, {0, 20, 0}, {-20, -20, 200}, {20, -20, 200}, {0, 20, 200}},
      {{0, 1, 2}, {3, 4, 5}});
  mesh.object.faces[0].color = 10;
  mesh.object.faces[1].color = 20;
  Z3DPlaceObject(&mesh.object, 0, 0, itofix(100), 0, 0, 0);
  Z3DRenderObject(bitmap, &mesh.object);
  EXPECT_EQ(getpixel(bitmap, 160, 100), 20);  // unsorted: the far face was drawn last
  mesh.object.sorting = 1;
  Z3DRenderObject(bitmap, &mesh.object);
  // A face's depth is the sum over its vertices, not their mean: the far face has three at 200 +
  // 100 = 300, so 900. It now stands first in the array.
  EXPECT_EQ(mesh.object.faces[0].depth, itofix(900));
  EXPECT_EQ(getpixel(bitmap, 160, 100), 10);
  // Sorting moves the faces within the object's own array, so switching it off keeps the last
  // order instead of restoring the file's. The clear makes sure that the pixel comes from this
  // third drawing.
  mesh.object.sorting = 0;
  clear_bitmap(bitmap);
  Z3DRenderObject(bitmap, &mesh.object);
  EXPECT_EQ(getpixel(bitmap, 160, 100), 10);  // the sorted order stays
  // Called directly, the comparison gives a positive result when its first face is the nearer one,
  // which places larger depths earlier.
  Z3DFace a{}, b{};
  a.depth = itofix(100);
  b.depth = itofix(300);
  EXPECT_GT(qsort_FaceCompare(&a, &b), 0);
  EXPECT_LT(qsort_FaceCompare(&b, &a), 0);
  EXPECT_EQ(qsort_FaceCompare(&a, &a), 0);
}

TEST_F(Z3DTest, SortingKeepsFacesOfEqualDepthInTheirOrder) {
  // Five depth levels, three vertices each; 150 faces spread over them out of
  // order, each tagged with its file position. Faces of one depth must keep
  // their relative order (as glibc's merge-sorting qsort keeps them), through
  // the insertion runs and the merges alike, and again when the next frame
  // sorts the order the previous one left.
  std::vector<std::array<double, 3>> points;
  for (int level = 0; level < 5; ++level) {
    points.push_back({-20, -20, 10.0 * level});
    points.push_back({20, -20, 10.0 * level});
    points.push_back({0, 20, 10.0 * level});
  }
  std::vector<std::array<int, 3>> triangles;
  for (int i = 0; i < 150; ++i) {
    // The levels run 0, 2, 4, 1, 3 and repeat, and i / 40 shifts that pattern by one after every
    // 40 faces. Each level ends up with 30 faces, so there are many ties to keep in order.
    int level = (i * 7 + i / 40) % 5;
    triangles.push_back({level * 3, level * 3 + 1, level * 3 + 2});
  }
  Mesh mesh(points, triangles);
  // Shading is off here, so color is free to carry the file position as a tag through the sorts.
  for (int i = 0; i < 150; ++i) mesh.object.faces[i].color = i;
  mesh.object.sorting = 1;
  Z3DPlaceObject(&mesh.object, 0, 0, itofix(100), 0, 0, 0);
  // Comparing neighbours is enough for the whole array: depth may not rise from one face to the
  // next, and where it is equal the tags must rise.
  auto expectStableOrder = [&](const char *when) {
    for (int i = 1; i < 150; ++i) {
      const Z3DFace &before = mesh.object.faces[i - 1];
      const Z3DFace &after = mesh.object.faces[i];
      ASSERT_GE(before.depth, after.depth) << when << ", face " << i;
      if (before.depth == after.depth) {
        ASSERT_LT(before.color, after.color) << when << ", face " << i;
      }
    }
  };
  Z3DRotateObject(&mesh.object);
  expectStableOrder("first sort");
  // Turned half a revolution, the nearest level becomes the farthest.
  mesh.object.yrot = itofix(128);
  Z3DRotateObject(&mesh.object);
  expectStableOrder("turned");
  // Vertex 0 belongs to level 0, which is the farthest after the turn and so comes first.
  EXPECT_EQ(mesh.object.faces[0].va, 0);
}

TEST_F(Z3DTest, ModesWithoutDrawingStillTransform) {
  for (int mode : {1, 4, 11, -1}) {
    Mesh mesh({{-20, -20, 0}, {20, -20, 0}, {0, 20, 0}}, {{0, 1, 2}});
    mesh.object.rendering = mode;
    Z3DPlaceObject(&mesh.object, 0, 0, itofix(100), 0, 0, 0);
    Z3DRenderObject(bitmap, &mesh.object);
    EXPECT_EQ(mesh.object.rotated[2].z, itofix(100)) << mode;
    EXPECT_EQ(mesh.object.projected[2].z, itofix(100)) << mode;
    // This face winds the way Z3DBackFaceObject hides, so a visible of 1 also shows that rendering
    // in these modes does not run the back-face test; the caller has to.
    EXPECT_EQ(mesh.object.faces[0].visible, 1) << mode;
    EXPECT_EQ(PixelsOf(0).size(), 320u * 200u) << mode;
  }
}

TEST_F(Z3DTest, DotsColourEachVertexByItsRow) {
  Mesh mesh({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 1, 2}});
  mesh.object.rendering = 0;
  mesh.object.faces[0].visible = 0;  // dots ignore visibility
  const int rows[3] = {10, -1, 140};
  for (int i = 0; i < 3; ++i) {
    mesh.object.projected[i].x = itofix(50 + 10 * i) + 0x8000;
    mesh.object.projected[i].y = itofix(rows[i]) + 0xc000;
  }
  // Z3DDrawObject is called directly because Z3DRenderObject would transform the mesh again and
  // replace the projected positions set above.
  Z3DDrawObject(bitmap, &mesh.object);
  EXPECT_EQ(PixelsOf(130), (std::set<std::pair<int, int>>{{50, 10}, {51, 10}, {50, 11}, {51, 11}}));
  EXPECT_EQ(PixelsOf(119), (std::set<std::pair<int, int>>{{60, 0}, {61, 0}}));
  EXPECT_EQ(PixelsOf(260 & 255).size(), 4u);
}

TEST_F(Z3DTest, FlatFacesUseEachProgramsFiller) {
  Mesh mesh({{-10, -10, 0}, {10, -10, 0}, {-10, 10, 0}}, {{0, 1, 2}});
  mesh.object.faces[0].color = 33;
  // At this depth the face covers columns 150 to 170 and y from 93.75 to 106.25, well inside the
  // bitmap, so clipping cannot account for a difference in the bottom row.
  Z3DPlaceObject(&mesh.object, 0, 0, itofix(160), 0, 0, 0);
  Z3DRenderObject(bitmap, &mesh.object);
  int bottom = 0;
  for (auto [x, y] : PixelsOf(33)) bottom = std::max(bottom, y);
  Z3DSelectVariant(Z3DVariant::wavlor2);
  // Without the clear, the bottom row left by the first filler would be counted for the second.
  clear_bitmap(bitmap);
  Z3DRenderObject(bitmap, &mesh.object);
  int bottomOwn = 0;
  for (auto [x, y] : PixelsOf(33)) bottomOwn = std::max(bottomOwn, y);
  // Allegro's triangle fills the bottom row; the engine's filler leaves it out.
  EXPECT_EQ(bottomOwn, bottom - 1);
}

TEST_F(Z3DTest, Modes9And10DrawLikeModes6And7) {
  BITMAP *texture = create_bitmap_ex(8, 64, 64);
  for (int y = 0; y < 64; ++y) {
    // Every other texel is 0, Allegro's transparent colour in 8-bit bitmaps, so a mode that skips
    // zero texels and one that draws them would leave different pixels.
    for (int x = 0; x < 64; ++x) putpixel(texture, x, y, (x ^ y) & 1 ? 0 : 40 + x);
  }
  COLOR_MAP halves;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) halves.data[a][b] = (a + b) / 2;
  }
  // color_map is a global pointer to this local table, so it is reset below before the table goes
  // out of scope.
  color_map = &halves;
  BITMAP *other = create_bitmap_ex(8, 320, 200);
  for (auto [mode, twin] : {std::pair{9, 6}, std::pair{10, 7}}) {
    Mesh mesh({{-30, -30, 0}, {30, -30, 0}, {0, 30, 0}}, {{0, 1, 2}});
    Z3DSetObjectMap(&mesh.object, texture);
    Z3DPlaceObject(&mesh.object, 0, 0, itofix(160), 0, 0, 0);
    // Rotation has to come before the environment mapping, which computes u and v from the rotated
    // vertices.
    Z3DRotateObject(&mesh.object);
    Z3DEnvMapObject(&mesh.object);
    for (int i = 0; i < 3; ++i) mesh.object.projected[i].c = 100 * i;
    clear_to_color(bitmap, 3);
    clear_to_color(other, 3);
    mesh.object.rendering = mode;
    Z3DRenderObject(bitmap, &mesh.object);
    mesh.object.rendering = twin;
    Z3DRenderObject(other, &mesh.object);
    int differing = 0, drawn = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        differing += getpixel(bitmap, x, y) != getpixel(other, x, y);
        drawn += getpixel(bitmap, x, y) != 3;
      }
    }
    EXPECT_EQ(differing, 0) << mode;
    // This guards against two empty pictures passing as equal. The face covers about 60 * 37.5 / 2
    // = 1125 pixels, and the bound stays below half of that because zero texels may leave the
    // background's 3.
    EXPECT_GT(drawn, 500) << mode;
  }
  color_map = nullptr;
  destroy_bitmap(other);
  destroy_bitmap(texture);
}

// Rows of a triangle drawn by _triangle, each as its first and last column.
std::vector<std::array<int, 3>> Spans(BITMAP *bitmap) {
  std::vector<std::array<int, 3>> spans;
  for (int y = 0; y < bitmap->h; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < bitmap->w; ++x) {
      if (getpixel(bitmap, x, y)) {
        if (first < 0) first = x;
        last = x;
      }
    }
    // Rows without a lit pixel are left out, so a triangle that draws nothing gives an empty list.
    // Gaps inside a row are not noticed, and the colour drawn must not be 0.
    if (first >= 0) spans.push_back({y, first, last});
  }
  return spans;
}

// The filler leaves out the lowest row, and a triangle of no height draws nothing. Edges round to
// the nearest column: in "flat bottom", row 1 has its edges at 3.33 and 6.67, so columns 3 to 7,
// and row 2 at 1.67 and 8.33, so 2 to 8.
TEST_F(Z3DTest, TriangleFillerRowsAndSpansInEveryPointOrder) {
  const struct {
    const char *what;
    int points[3][2];
    std::vector<std::array<int, 3>> spans;  // row, first, last
  } cases[] = {
      {"right angle",
       {{0, 0}, {10, 0}, {0, 10}},
       {{0, 0, 10},
        {1, 0, 9},
        {2, 0, 8},
        {3, 0, 7},
        {4, 0, 6},
        {5, 0, 5},
        {6, 0, 4},
        {7, 0, 3},
        {8, 0, 2},
        {9, 0, 1}}},
      {"flat bottom", {{5, 0}, {0, 3}, {10, 3}}, {{0, 5, 5}, {1, 3, 7}, {2, 2, 8}}},
      {"flat top", {{0, 0}, {8, 0}, {4, 2}}, {{0, 0, 8}, {1, 2, 6}}},
      {"one scan line", {{0, 5}, {9, 5}, {20, 5}}, {}},
  };
  for (const auto &c : cases) {
    int order[3] = {0, 1, 2};
    do {
      clear_bitmap(bitmap);
      const auto &p = c.points;
      _triangle(bitmap, p[order[0]][0], p[order[0]][1], p[order[1]][0], p[order[1]][1],
                p[order[2]][0], p[order[2]][1], 7);
      EXPECT_EQ(Spans(bitmap), c.spans) << c.what << " order " << order[0] << order[1] << order[2];
    } while (std::next_permutation(order, order + 3));
  }
}

// All three corners lie outside the 320 by 200 bitmap, and the rows start at -40, so both the rows
// and their ends have to be cut to the clip rectangle.
TEST_F(Z3DTest, TriangleFillerClipsThroughHline) {
  _triangle(bitmap, -50, -40, 400, 10, 100, 300, 9);
  EXPECT_EQ(getpixel(bitmap, 0, 0), 9);
  EXPECT_EQ(getpixel(bitmap, 100, 199), 9);
}

// The fillers that write rows in place leave the bytes of what they stand for: wavlor's span
// filler Allegro's triangle's, and the engine's triangle (wavlor2's) its own rows drawn through
// Allegro's line, taken by a bitmap that says it is no memory bitmap. Over noise, in solid and
// translucent mode, whole, clipped and unclipped, on slivers, single points, small faces over a
// corner, faces across the screen and far outside it, and into a sub-bitmap; a 16-bit bitmap
// stays Allegro's.
TEST_F(Z3DTest, SpanFillersLeaveAllegrosPixels) {
  COLOR_MAP mix;
  for (int a = 0; a < 256; ++a) {
    // The sum wraps at 256, and a and b weigh differently, so a filler that swapped the drawn
    // colour and the one beneath would leave different bytes.
    for (int b = 0; b < 256; ++b) mix.data[a][b] = uint8_t(a * 3 + b * 7 + (a ^ b));
  }
  color_map = &mix;
  const struct {
    const char *what;
    int depth, mode;
    int clip[4];  // left, top, right, bottom inclusive; all 0 turns clipping off
    int centre, spread;
    bool subBitmap;
  } cases[] = {
      {"solid, across the screen", 8, DRAW_MODE_SOLID, {0, 0, 319, 199}, 160, 200, false},
      {"translucent, across the screen", 8, DRAW_MODE_TRANS, {0, 0, 319, 199}, 160, 200, false},
      {"translucent slivers and points", 8, DRAW_MODE_TRANS, {0, 0, 319, 199}, 100, 3, false},
      {"translucent small faces on a corner", 8, DRAW_MODE_TRANS, {0, 0, 319, 199}, 4, 14, false},
      {"translucent, clipped to a window", 8, DRAW_MODE_TRANS, {20, 10, 200, 150}, 110, 150, false},
      {"solid, far outside", 8, DRAW_MODE_SOLID, {0, 0, 319, 199}, 160, 4000, false},
      {"translucent, far outside", 8, DRAW_MODE_TRANS, {0, 0, 319, 199}, 160, 4000, false},
      {"translucent, unclipped inside", 8, DRAW_MODE_TRANS, {0, 0, 0, 0}, 160, 60, false},
      {"translucent, into a sub-bitmap", 8, DRAW_MODE_TRANS, {0, 0, 99, 79}, 50, 70, true},
      {"16-bit, left to Allegro", 16, DRAW_MODE_SOLID, {0, 0, 319, 199}, 160, 200, false},
  };
  using Filler = void (*)(BITMAP *, int, int, int, int, int, int, int);
  const struct {
    const char *what;
    Filler reference, candidate;
    bool referenceThroughLine;
    bool keepsBelowTheBitmap;  // unclipped, it still draws no row past the bitmap's last
  } fillers[] = {{"span filler", triangle, Z3DFillTriangle, false, true},
                 {"engine triangle", _triangle, _triangle, true, false}};
  unsigned seed = 15;
  // The seed is unsigned and wraps, and the shift leaves 24 bits, so the int is not negative and
  // the result lies in 0 to range - 1. The fixed start makes a failing triangle come back on every
  // run.
  auto next = [&seed](int range) { return int((seed = seed * 1103515245u + 12345u) >> 8) % range; };
  for (const auto &filler : fillers)
    for (const auto &c : cases) {
      // The unclipped case draws points between 100 and 220, and rows from 200 on lie past the
      // bitmap's end. A filler that does not stop there by itself cannot run it.
      if (c.clip[2] == 0 && !filler.keepsBelowTheBitmap) continue;
      SCOPED_TRACE(std::string(filler.what) + ", " + c.what);
      BITMAP *whole[2], *target[2];
      for (int i = 0; i < 2; ++i) {
        whole[i] = create_bitmap_ex(c.depth, 320, 200);
        // The sub-bitmap shares the memory of the whole one, 30 columns in and 40 rows down.
        // Comparing whole bitmaps below therefore also catches writes that stray outside it.
        target[i] = c.subBitmap ? create_sub_bitmap(whole[i], 30, 40, 100, 80) : whole[i];
      }
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
          int noise = next(256);
          putpixel(whole[0], x, y, noise);
          putpixel(whole[1], x, y, noise);
        }
      }
      for (int i = 0; i < 2; ++i) {
        if (c.clip[2] == 0) {
          set_clip_state(target[i], FALSE);
        } else {
          set_clip_rect(target[i], c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        }
      }
      drawing_mode(c.mode, nullptr, 0, 0);
      for (int n = 0; n < 400; ++n) {
        int p[6];
        // Coordinates fall within spread of the centre on both sides: 100 and 3 give 97 to 103,
        // mostly slivers and points, while 160 and 200 give -40 to 360, across the screen's edges.
        for (int &v : p) v = c.centre + next(2 * c.spread + 1) - c.spread;
        int color = next(256);
        if (filler.referenceThroughLine) target[0]->id |= BMP_ID_SYSTEM;
        filler.reference(target[0], p[0], p[1], p[2], p[3], p[4], p[5], color);
        // The mark is taken off right after the reference has drawn, because destroy_bitmap must
        // later treat this as an ordinary memory bitmap.
        target[0]->id &= ~BMP_ID_SYSTEM;
        filler.candidate(target[1], p[0], p[1], p[2], p[3], p[4], p[5], color);
        int rowBytes = 320 * (c.depth / 8);
        // Checking after each triangle lets the message name the first one that differs, although
        // the drawings pile up on the same noise.
        for (int y = 0; y < 200; ++y) {
          ASSERT_EQ(std::memcmp(whole[0]->line[y], whole[1]->line[y], rowBytes), 0)
              << "triangle " << n << " (" << p[0] << "," << p[1] << ") (" << p[2] << "," << p[3]
              << ") (" << p[4] << "," << p[5] << "), row " << y;
        }
      }
      // The mode goes back to solid while the table still exists, since translucent drawing reads
      // through color_map.
      drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
      for (int i = 0; i < 2; ++i) {
        // A sub-bitmap goes before the bitmap whose memory it points into. Without one, target and
        // whole are the same bitmap, which must be destroyed once.
        if (c.subBitmap) destroy_bitmap(target[i]);
        destroy_bitmap(whole[i]);
      }
    }
  color_map = nullptr;
}

class PointCloudTest : public Z3DTest {
 protected:
  void SetUp() override {
    Z3DTest::SetUp();
    for (int a = 0; a < 256; ++a) {
      // A saturating sum, so the glow's expected values below can be added up by hand.
      for (int p = 0; p < 256; ++p) add.data[a][p] = std::min(255, a + p);
    }
    InitPointCloud(&cloud, 1);
  }
  void TearDown() override {
    FreePointCloud(&cloud);
    Z3DTest::TearDown();
  }
  // Places the cloud's single point directly in the rotated and projected arrays, so the glow is
  // tested without RotatePointCloud and ProjectPointCloud. The bitmap is not cleared, so repeated
  // calls add up.
  void Glow(double z, int x, int y) {
    cloud.rotated[0].z = ftofix(z);
    cloud.projected[0].x = itofix(x);
    cloud.projected[0].y = itofix(y);
    DrawPointCloudGlow(bitmap, &cloud, add);
  }
  COLOR_MAP add;
  PointCloud cloud{};
};

TEST_F(PointCloudTest, GlowNeedsDepthAboveFiveAndWholeSpotsInside) {
  Glow(5.4, 100, 100);
  EXPECT_EQ(PixelsOf(0).size(), 320u * 200u);
  Glow(5.5, 100, 100);
  EXPECT_EQ(getpixel(bitmap, 100, 100), 130);
  EXPECT_EQ(getpixel(bitmap, 99, 100), 65);
  EXPECT_EQ(getpixel(bitmap, 99, 99), 0);  // the spot has no corners
  EXPECT_EQ(PixelsOf(130).size(), 4u);
  EXPECT_EQ(PixelsOf(120).size(), 12u);

  clear_bitmap(bitmap);
  // At x = 0 the main spot's rim would need column -1, so the whole spot is left out, even its
  // columns 0 and 1 that lie inside.
  Glow(50, 0, 50);  // only the spot at (10, 60) lies inside
  EXPECT_EQ(PixelsOf(120), (std::set<std::pair<int, int>>{{10, 60}, {11, 60}, {10, 61}, {11, 61}}));
  EXPECT_EQ(PixelsOf(130).size(), 0u);

  clear_bitmap(bitmap);
  Glow(50, 100, 5);  // the spot above is skipped
  EXPECT_EQ(getpixel(bitmap, 100, 5), 130);
  EXPECT_EQ(getpixel(bitmap, 110, 15), 120);
  EXPECT_EQ(getpixel(bitmap, 100, 25), 120);
  EXPECT_EQ(PixelsOf(120).size(), 8u);
}

// Over 200 both 130 and 65 pass 255 and stop there. Over 100 the rim gives 165, and a second glow
// on the same picture gives 230.
TEST_F(PointCloudTest, GlowAddsAndSaturates) {
  clear_to_color(bitmap, 200);
  Glow(50, 100, 100);
  EXPECT_EQ(getpixel(bitmap, 100, 100), 255);
  EXPECT_EQ(getpixel(bitmap, 100, 99), 255);
  clear_to_color(bitmap, 100);
  Glow(50, 100, 100);
  EXPECT_EQ(getpixel(bitmap, 100, 99), 165);
  Glow(50, 100, 100);
  EXPECT_EQ(getpixel(bitmap, 100, 99), 230);
}

// The fast and plain glow leave the same bytes over noise, through a table of noise (so the
// order of the additions shows), for points crowded onto one place, points along every edge and
// corner of the picture, points far outside it and points at and behind the depth limit.
TEST(PointCloud, GlowMatchesThePlainFormByteForByte) {
  unsigned seed = 21;
  auto next = [&seed](int range) { return int((seed = seed * 1103515245u + 12345u) >> 8) % range; };
  // Static keeps this 64 KB table off the stack.
  static COLOR_MAP noiseTable;
  for (auto &row : noiseTable.data) {
    for (unsigned char &entry : row) entry = uint8_t(next(256));
  }
  std::vector<std::array<int, 3>> points;  // x, y, whole units of depth
  for (int n = 0; n < 200; ++n) points.push_back({150 + next(3), 90 + next(3), 50});
  for (int x = -25; x <= 345; x += 3) {
    for (int y : {-22, -11, -10, -9, 0, 1, 2, 11, 186, 187, 188, 197, 198, 208, 209}) {
      points.push_back({x, y, 40});
    }
  }
  for (int y = -25; y <= 225; y += 2) {
    for (int x : {-11, -10, 0, 1, 2, 316, 317, 318, 319, 328}) points.push_back({x, y, 40});
  }
  // Columns run from -700 to 699 and rows from -500 to 499, mostly off the picture. About one
  // point in twelve has depth 5, just too near to be drawn; the others have 6 to 305.
  for (int n = 0; n < 2000; ++n) {
    points.push_back({next(1400) - 700, next(1000) - 500, next(12) == 0 ? 5 : 6 + next(300)});
  }
  for (int z : {-100, 0, 4, 5}) points.push_back({100, 100, z});
  PointCloud cloud{};
  InitPointCloud(&cloud, int(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    cloud.rotated[i].z = itofix(points[i][2]);
    cloud.projected[i].x = itofix(points[i][0]);
    cloud.projected[i].y = itofix(points[i][1]);
  }
  BITMAP *bitmaps[2] = {create_bitmap_ex(8, 320, 200), create_bitmap_ex(8, 320, 200)};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      bitmaps[0]->line[y][x] = bitmaps[1]->line[y][x] = uint8_t(next(256));
  }
  // Both forms read the same cloud and table and start from the same noise, so the way they draw
  // is the one thing that can make the bytes differ.
  DrawPointCloudGlowByPixel(bitmaps[0], &cloud, noiseTable);
  DrawPointCloudGlow(bitmaps[1], &cloud, noiseTable);
  for (int y = 0; y < 200; ++y) {
    ASSERT_EQ(std::memcmp(bitmaps[0]->line[y], bitmaps[1]->line[y], 320), 0) << "row " << y;
  }
  for (BITMAP *b : bitmaps) destroy_bitmap(b);
  FreePointCloud(&cloud);
}

// The label keeps its low byte: 0x12345678 becomes 0x78. The point's own depth of 100 and the
// cloud's z of 100 add up to 200.
TEST_F(PointCloudTest, RotationCarriesTheLabelsFirstByteAndProjectionUsesTheViewport) {
  cloud.points[0] = {itofix(10), itofix(-20), itofix(100), 0x12345678};
  cloud.z = itofix(100);
  RotatePointCloud(&cloud);
  EXPECT_EQ(cloud.rotated[0].x, itofix(10));
  EXPECT_EQ(cloud.rotated[0].z, itofix(200));
  EXPECT_EQ(cloud.rotated[0].label, 0x78);
  ProjectPointCloud(&cloud);
  fixed x, y;
  // The expected values come from Allegro's own projection with the viewport that SetUp chose,
  // about 160 + 160 * 10 / 200 = 168 and 100 - 100 * 20 / 200 = 90.
  persp_project(itofix(10), itofix(-20), itofix(200), &x, &y);
  EXPECT_EQ(cloud.projected[0].x, x);
  EXPECT_EQ(cloud.projected[0].y, y);
}

// Freeing sets the count to 0 and the points pointer to null, which leaves a second call nothing
// to release. The first call checks a zeroed cloud that was not initialised.
TEST(PointCloud, FreeingTwiceOrWithoutArraysIsHarmless) {
  PointCloud cloud{};
  FreePointCloud(&cloud);
  InitPointCloud(&cloud, 3);
  EXPECT_EQ(cloud.count, 3);
  EXPECT_EQ(cloud.scale, itofix(1));
  FreePointCloud(&cloud);
  FreePointCloud(&cloud);
  EXPECT_EQ(cloud.count, 0);
  EXPECT_EQ(cloud.points, nullptr);
}

}  // namespace
