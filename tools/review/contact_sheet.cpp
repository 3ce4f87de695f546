// contact_sheet: plays a show headless and writes PNG sheets of its frames and of its datafile.
//
//   contact_sheet_wavlor ASSET_DIR OUTPUT_DIR     (likewise contact_sheet_wavlor2)
//   contact_sheet_wavlor2 ASSET_DIR OUTPUT_DIR 0x1000 0x1100 7
//
// The second form replaces the two-second timeline with a section: a frame every TICKS retrace
// ticks between two music positions, in OUTPUT_DIR/PROGRAM-section-N.png.
//
// Each build of this file links one show (SHOW_PROGRAM names it) and
// writes OUTPUT_DIR/PROGRAM-frames.png, a grid of frames at each scene's start, middle and cue
// positions labelled with scene and position; OUTPUT_DIR/PROGRAM-timeline-N.png, a frame every
// two seconds of the whole show with its near-white share and luminance; and
// OUTPUT_DIR/PROGRAM-pictures.png, every datafile object drawn in the palette its scene shows it
// in (meshes as wire frames). It prints each scene's figures as it saw them.
#include <allegro.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "effects.h"
#include "frame_statistics.h"
#include "headless.h"
#include "runtime.h"
#include "whole_show.h"
#include "z3d.h"

namespace {

constexpr bool kFirst = std::string_view(SHOW_PROGRAM) == "wavlor";

struct Shot {
  const char *scene;
  int position;
};

// Start, middle and cue positions of wavlor's scenes (rows run 0 to 0x3f).
const Shot kWavlorShots[] = {
    {"credits", 0x100},        {"credits", 0x220},       {"credits", 0x310},
    {"title", 0x430},          {"title", 0x510},         {"title", 0x530},
    {"title", 0x620},          {"title", 0x720},         {"particles", 0x820},
    {"particles", 0x906},      {"particles", 0x920},     {"particles", 0xa20},
    {"tunnel", 0xb20},         {"tunnel", 0xc08},        {"tunnel", 0xc18},
    {"tunnel", 0xd20},         {"vertex plasma", 0xe20}, {"vertex plasma", 0xf20},
    {"vertex plasma", 0x1020}, {"pulse cube", 0x1120},   {"pulse cube", 0x1220},
    {"pulse cube", 0x1320},    {"pulse cube", 0x1420},   {"city", 0x1520},
    {"city", 0x1600},          {"city", 0x1621},         {"eye", 0x1702},
    {"eye", 0x1706},           {"eye", 0x1808},          {"eye", 0x1818},
    {"eye", 0x1828},           {"eye", 0x1838},          {"end picture", 0x1920},
    {"end picture", 0x1a06},   {"final", 0x1b20},        {"final", 0x1c20},
    {"final", 0x1e10},         {"final", 0x1e29},        {"final", 0x1f01},
};

// Start, middle and cue positions of wavlor2's scenes, by order (rows run 0 to 0x3f). The closing
// scroller runs after the show and is composed on the pictures sheet instead.
const Shot kWavlor2Shots[] = {
    {"lights", 0x010},        {"lights", 0x130},        {"lights", 0x230},
    {"lights", 0x308},        {"sparks", 0x420},        {"sparks", 0x530},
    {"sparks", 0x700},        {"tunnel flight", 0x712}, {"tunnel flight", 0x736},
    {"tunnel flight", 0x805}, {"tunnel flight", 0x830}, {"tunnel flight", 0x921},
    {"tunnel flight", 0xa30}, {"bump blobs", 0xb20},    {"bump blobs", 0xc28},
    {"bump blobs", 0xd30},    {"dot cloud", 0xe20},     {"dot cloud", 0xf22},
    {"dot cloud", 0x1032},    {"object grid", 0x1104},  {"object grid", 0x1220},
    {"object grid", 0x1302},  {"panels", 0x1420},       {"panels", 0x1501},
    {"panels", 0x1638},       {"panels", 0x1730},       {"panels", 0x1820},
    {"wobble", 0x1a20},       {"wobble", 0x1b04},       {"wobble", 0x1d20},
    {"wobble", 0x1e30},       {"finale", 0x1f10},       {"finale", 0x1f38},
    {"finale", 0x2020},       {"finale", 0x2200},       {"finale", 0x2220},
};

// Which palette shows each 8-bit object, by index; -1 draws the values as grey levels.
int WavlorPaletteOf(int index) {
  switch (index) {
    case 1:
    case 2:
    case 8:
    case 12:
    case 15:
    case 16:
    case 22:
    case 40:
      return 44;
    case 5:
      return 42;
    case 6:
    case 7:
    case 11:
    case 13:
    case 14:
      return 43;
    case 17:
      return 45;
    case 37:
    case 38:
      return -1;
    default:
      return 46;
  }
}

// wavlor2 draws 8-bit pictures as colour indices through a shade or sum table of one palette;
// light levels, masks and threshold maps (-1) only brighten or darken a picture.
int Wavlor2PaletteOf(int index) {
  switch (index) {
    case 6:
    case 29:
    case 30:
      return 37;  // bump blobs, dot cloud, closing scroller
    case 9:
      return 39;  // lights
    case 22:
      return 41;  // tunnel flight and the wobble's objects
    case 25:
      return 43;  // the panels' plasma
    case 26:
      return 42;  // the wobble's background, the low half of its sum table
    case 31:
      return 38;  // added into the finale's texture
    default:
      return -1;
  }
}

// The texture is shown through three palettes: each scene's view gets a cell of its own.
struct ExtraView {
  int index, palette;
  const char *scene;
};
const ExtraView kWavlor2ExtraViews[] = {{22, 42, "object grid"}, {22, 38, "finale"}};

struct Image {
  cairo_surface_t *surface;
  int width, height;
};

uint32_t FromPalette(const RGB *palette, int index) {
  const RGB &c = palette[index & 255];
  return 0xff000000u | uint32_t(c.r * 255 / 63) << 16 | uint32_t(c.g * 255 / 63) << 8 |
         uint32_t(c.b * 255 / 63);
}

// 16-bit pixels are 5-6-5 with red on top, as the datafile stores them; see-through pixels
// (magenta, or 0 in 8-bit sprites) become a dark check so they read as empty.
Image ToImage(BITMAP *bitmap, const RGB *palette, bool maskShows) {
  int w = bitmap->w, h = bitmap->h;
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(surface);
  unsigned char *bytes = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int depth = bitmap_color_depth(bitmap);
  for (int y = 0; y < h; y++) {
    auto *row = reinterpret_cast<uint32_t *>(bytes + y * stride);
    for (int x = 0; x < w; x++) {
      uint32_t check = ((x / 8 + y / 8) & 1) ? 0xff202428u : 0xff181a1eu;
      if (depth == 8) {
        int v = bitmap->line[y][x];
        if (maskShows && v == 0)
          row[x] = check;
        else if (palette)
          row[x] = FromPalette(palette, v);
        else
          row[x] = 0xff000000u | uint32_t(v) * 0x010101u;
      } else {
        int p = reinterpret_cast<uint16_t *>(bitmap->line[y])[x];
        if (maskShows && p == 0xf81f) {
          row[x] = check;
          continue;
        }
        int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        row[x] = 0xff000000u | uint32_t(r * 255 / 31) << 16 | uint32_t(g * 255 / 63) << 8 |
                 uint32_t(b * 255 / 31);
      }
    }
  }
  cairo_surface_mark_dirty(surface);
  return {surface, w, h};
}

// A grid of labelled cells; each picture is scaled down to fit its cell, never up.
class Sheet {
 public:
  Sheet(const std::string &title, int columns, int cellW, int cellH)
      : title_(title), columns_(columns), cellW_(cellW), cellH_(cellH) {}

  void Add(Image image, const std::string &label) { cells_.push_back({image, label}); }

  bool Write(const std::string &path) {
    const int pad = 8, labelH = 16, titleH = 28;
    int rows = (int(cells_.size()) + columns_ - 1) / columns_;
    int width = pad + columns_ * (cellW_ + pad);
    int height = titleH + pad + rows * (cellH_ + labelH + pad);
    cairo_surface_t *target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t *cr = cairo_create(target);
    cairo_set_source_rgb(cr, 0.09, 0.09, 0.1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 16);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_move_to(cr, pad, 20);
    cairo_show_text(cr, title_.c_str());
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    for (size_t i = 0; i < cells_.size(); i++) {
      const Cell &cell = cells_[i];
      int x = pad + int(i % columns_) * (cellW_ + pad);
      int y = titleH + pad + int(i / columns_) * (cellH_ + labelH + pad);
      double scale =
          std::min({1.0, double(cellW_) / cell.image.width, double(cellH_) / cell.image.height});
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, scale, scale);
      cairo_set_source_surface(cr, cell.image.surface, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
      cairo_move_to(cr, x, y + cellH_ + 12);
      cairo_show_text(cr, cell.label.c_str());
      cairo_surface_destroy(cell.image.surface);
    }
    cells_.clear();
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(target, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(target);
    return ok;
  }

 private:
  struct Cell {
    Image image;
    std::string label;
  };
  std::string title_;
  int columns_, cellW_, cellH_;
  std::vector<Cell> cells_;
};

// A mesh object as a wire frame, seen from above and to one side.
Image Wireframe(const char *path, Z3DVariant variant) {
  Z3DSelectVariant(variant);
  Z3DObject object;
  Z3DInitObject(&object);
  Z3DLoadObjectASC(path, &object);
  const int size = 200;
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
  cairo_t *cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.05, 0.06, 0.08);
  cairo_paint(cr);
  double radius = 1;
  std::vector<std::array<double, 2>> points;
  const double yaw = 0.6, pitch = 0.5;
  for (int i = 0; i < object.vertexCount; i++) {
    double x = fixtof(object.vertices[i].x), y = fixtof(object.vertices[i].y),
           z = fixtof(object.vertices[i].z);
    radius = std::max(radius, std::sqrt(x * x + y * y + z * z));
    double rx = x * std::cos(yaw) + z * std::sin(yaw), rz = -x * std::sin(yaw) + z * std::cos(yaw);
    double ry = y * std::cos(pitch) + rz * std::sin(pitch);
    points.push_back({rx, ry});
  }
  double scale = size * 0.46 / radius;
  cairo_set_line_width(cr, 0.6);
  cairo_set_source_rgb(cr, 0.5, 0.85, 1.0);
  for (int i = 0; i < object.faceCount; i++) {
    const Z3DFace &f = object.faces[i];
    int v[3] = {f.va, f.vb, f.vc};
    for (int k = 0; k < 3; k++) {
      const auto &p = points[v[k]];
      double px = size / 2 + p[0] * scale, py = size / 2 + p[1] * scale;
      k ? cairo_line_to(cr, px, py) : cairo_move_to(cr, px, py);
    }
    cairo_close_path(cr);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  Z3DDeleteObject(&object);
  return {surface, size, size};
}

Image PaletteSwatch(const RGB *palette) {
  BITMAP *swatch = create_bitmap_ex(8, 128, 128);
  for (int y = 0; y < 128; y++) {
    for (int x = 0; x < 128; x++) swatch->line[y][x] = (y / 8) * 16 + x / 8;
  }
  Image image = ToImage(swatch, palette, false);
  destroy_bitmap(swatch);
  return image;
}

// The closing scroller as it shows a frame: the large picture with both tall pictures over
// it, placed as the scene places them, in the picture's palette.
Image ClosingScroll(DATAFILE *datafile, int frame) {
  BITMAP *back = create_bitmap_ex(8, 640, 480);
  blit(static_cast<BITMAP *>(datafile[6].dat), back, 0, 0, 0, 0, 640, 480);
  int s = -frame;
  int xoff = fixtoi(8 * fixcos(itofix(2 * s))), yoff = fixtoi(8 * fixsin(itofix(int(2.2 * s))));
  draw_rle_sprite(back, static_cast<RLE_SPRITE *>(datafile[30].dat), 192 + xoff, s + 480 + yoff);
  draw_rle_sprite(back, static_cast<RLE_SPRITE *>(datafile[29].dat), 192, s + 480);
  Image image = ToImage(back, static_cast<const RGB *>(datafile[37].dat), false);
  destroy_bitmap(back);
  return image;
}

bool WritePictures(bool first, const std::string &assetDir, const std::string &path) {
  const char *file = first ? "wavlor.dat" : "wavlor2.dat";
  int conversion = get_color_conversion();
  set_color_conversion(COLORCONV_NONE);
  DATAFILE *datafile = load_datafile((assetDir + "/" + file).c_str());
  set_color_conversion(conversion);
  if (!datafile) return false;
  Sheet sheet(std::string(file) + ": every object, in the palette its scene shows it in", 6, 220,
              200);
  for (int i = 0; datafile[i].type != DAT_END; i++) {
    const DATAFILE &object = datafile[i];
    std::string label = std::to_string(i) + " " + get_datafile_property(&object, DAT_NAME);
    int paletteIndex = first ? WavlorPaletteOf(i) : Wavlor2PaletteOf(i);
    const RGB *palette =
        paletteIndex >= 0 ? static_cast<const RGB *>(datafile[paletteIndex].dat) : nullptr;
    if (object.type == DAT_BITMAP) {
      auto *bitmap = static_cast<BITMAP *>(object.dat);
      // The vertex-plasma scene moves its texture into the palette's upper half first.
      if (first && i == 17) {
        BITMAP *shown = create_bitmap_ex(8, bitmap->w, bitmap->h);
        for (int y = 0; y < bitmap->h; y++) {
          for (int x = 0; x < bitmap->w; x++) shown->line[y][x] = (bitmap->line[y][x] + 128) & 255;
        }
        sheet.Add(ToImage(shown, palette, false), label);
        destroy_bitmap(shown);
      } else {
        sheet.Add(ToImage(bitmap, palette, false),
                  label + " " + std::to_string(bitmap->w) + "x" + std::to_string(bitmap->h));
      }
      for (const ExtraView &view : kWavlor2ExtraViews) {
        if (first || view.index != i) continue;
        sheet.Add(ToImage(bitmap, static_cast<const RGB *>(datafile[view.palette].dat), false),
                  label + " in " + std::to_string(view.palette) + " (" + view.scene + ")");
      }
    } else if (object.type == DAT_RLE_SPRITE) {
      auto *sprite = static_cast<RLE_SPRITE *>(object.dat);
      BITMAP *canvas = create_bitmap_ex(sprite->color_depth, sprite->w, sprite->h);
      clear_to_color(canvas, bitmap_mask_color(canvas));
      draw_rle_sprite(canvas, sprite, 0, 0);
      sheet.Add(ToImage(canvas, palette, true), label);
      destroy_bitmap(canvas);
    } else if (object.type == DAT_PALETTE) {
      sheet.Add(PaletteSwatch(static_cast<const RGB *>(object.dat)), label);
    } else if (!first && i <= 4) {
      std::string mesh = assetDir + "/" + file + "#" + get_datafile_property(&object, DAT_NAME);
      sheet.Add(Wireframe(mesh.c_str(), Z3DVariant::wavlor2), label);
    }
  }
  if (!first) sheet.Add(ClosingScroll(datafile, 560), "closing scroller, frame 560");
  if (first) {
    for (const char *mesh : {"world.asc", "cube.asc", "patate.asc", "bizar.asc", "bizar2.asc"}) {
      sheet.Add(Wireframe((assetDir + "/" + mesh).c_str(), Z3DVariant::wavlor), mesh);
    }
  }
  unload_datafile(datafile);
  return sheet.Write(path);
}

// The frames: the show plays headless from its start; the frame sink keeps the screen at the
// first retrace tick on or past each chosen position, and one every two seconds (or every
// `every` ticks of a section) for the timeline, and watches every tick for the scenes' figures.
constexpr int kTimelinePerSheet = 48;

struct FrameGrab {
  std::vector<Shot> shots;
  size_t next = 0;
  Sheet sheet{"", 6, 320, 200};
  int every = 140, from = 0, to = 0xffff;
  std::vector<std::pair<Image, std::string>> timeline;
  ShowWatcher watcher;
};
FrameGrab grab;

void OnTick(int tick) {
  int position = MusicPosition();
  grab.watcher.Watch(tick, position, screen, ShownPalette());
  if (tick % grab.every == 0 && position >= grab.from && position <= grab.to) {
    FrameFigures f = MeasureFrame(screen, ShownPalette());
    char label[96];
    std::snprintf(label, sizeof label, "%5.1f s  0x%04x  white %.0f%%  lum %.0f", tick / 70.0,
                  position, 100 * f.nearWhite, f.luminance);
    grab.timeline.emplace_back(ToImage(screen, ShownPalette(), false), label);
  }
  if (grab.next >= grab.shots.size()) return;
  const Shot &shot = grab.shots[grab.next];
  if (position < shot.position) return;
  char label[64];
  std::snprintf(label, sizeof label, "%s  0x%04x", shot.scene, position);
  grab.sheet.Add(ToImage(screen, ShownPalette(), false), label);
  // A scene that ends early (or a skipped one) can pass several positions at once.
  while (grab.next < grab.shots.size() && grab.shots[grab.next].position <= position) grab.next++;
}

// The timeline in sheets of 48 frames each: PROGRAM-timeline-1.png, -2.png, ... (for a section,
// PROGRAM-section-1.png, ...).
bool WriteTimeline(const std::string &outDir, const std::string &name) {
  bool ok = true;
  size_t sheets = (grab.timeline.size() + kTimelinePerSheet - 1) / kTimelinePerSheet;
  for (size_t k = 0; k < sheets; k++) {
    char title[128];
    std::snprintf(title, sizeof title, "%s: a frame every %d ticks (%.2f s), sheet %zu",
                  name.c_str(), grab.every, grab.every / 70.0, k + 1);
    Sheet sheet(title, 6, 240, 150);
    for (size_t i = k * kTimelinePerSheet;
         i < std::min(grab.timeline.size(), (k + 1) * kTimelinePerSheet); i++) {
      sheet.Add(grab.timeline[i].first, grab.timeline[i].second);
    }
    std::string path = outDir + "/" + name + "-" + std::to_string(k + 1) + ".png";
    bool written = sheet.Write(path);
    std::printf("contact_sheet: %s %s\n", written ? "wrote" : "cannot write", path.c_str());
    ok = ok && written;
  }
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  const std::string program = SHOW_PROGRAM;
  if (argc != 3 && argc != 6) {
    std::fprintf(stderr, "usage: contact_sheet_%s ASSET_DIR OUTPUT_DIR [FROM TO TICKS]\n",
                 SHOW_PROGRAM);
    return 2;
  }
  // A section: a frame every TICKS retrace ticks between the music positions FROM and TO.
  const bool section = argc == 6;
  if (section) {
    grab.from = int(std::strtol(argv[3], nullptr, 0));
    grab.to = int(std::strtol(argv[4], nullptr, 0));
    grab.every = std::max(1, int(std::strtol(argv[5], nullptr, 0)));
  }
  const bool first = kFirst;
  // The show plays in its asset folder: the sheets go to the output folder as given from here.
  const std::string assetDir = argv[1], outDir = std::filesystem::absolute(argv[2]).string();
  std::error_code error;
  std::filesystem::create_directories(outDir, error);
  const std::string picturesPath = outDir + "/" + program + "-pictures.png";
  const std::string framesPath = outDir + "/" + program + "-frames.png";
  if (first) {
    grab.shots.assign(std::begin(kWavlorShots), std::end(kWavlorShots));
  } else {
    grab.shots.assign(std::begin(kWavlor2Shots), std::end(kWavlor2Shots));
  }

  grab.sheet = Sheet(program + ": frames at each scene's start, middle and cues", 6, 320, 200);
  std::vector<ReportedScene> scenes = PlayWholeShow(assetDir, OnTick);
  if (scenes.empty()) {
    std::fprintf(stderr, "contact_sheet: cannot play %s from %s\n", program.c_str(),
                 assetDir.c_str());
    return 1;
  }
  bool ok = grab.sheet.Write(framesPath);
  std::printf("contact_sheet: %s %s\n", ok ? "wrote" : "cannot write", framesPath.c_str());
  ok = WriteTimeline(outDir, program + (section ? "-section" : "-timeline")) && ok;
  if (WritePictures(first, ".", picturesPath)) {
    std::printf("contact_sheet: wrote %s\n", picturesPath.c_str());
  } else {
    std::fprintf(stderr, "contact_sheet: cannot write %s\n", picturesPath.c_str());
    ok = false;
  }
  grab.watcher.Finish(scenes);
  std::printf("%s, scene by scene:\n%s", program.c_str(), grab.watcher.Table().c_str());
  return ok ? 0 : 1;
}
