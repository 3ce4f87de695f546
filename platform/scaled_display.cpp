// The live display: the program draws into a screen of its mode's size, shown enlarged by whole
// factors in a window centred on the desktop, or full screen at the desktop's own size.
#include "scaled_display.h"

#include <algorithm>
#include <cstdio>

#include "pixel_layout.h"
#include "settings.h"
#include "x_desktop.h"

namespace {

bool DrawableDepth(int depth) {
  return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// The display runs at the desktop's depth, so that Allegro converts nothing as it puts the
// picture on the desktop, and a palette change costs nothing until the next picture.
int DisplayDepth(int modeDepth) {
  int depth = desktop_color_depth();
  return depth >= 15 ? depth : modeDepth;
}

const char *ModeName(int card) {
  return card == GFX_AUTODETECT_FULLSCREEN ? "full-screen" : "windowed";
}

}  // namespace

void ScaledDisplay::setMode(int card, int width, int height) {
  end();
  aspect_ = AspectFromEnvironment();
  askedScale_ = ScaleFromEnvironment();
  mode_ = {card, {width, height}, get_color_depth()};
  picture_ = WholeScreenPicture(mode_.size, mode_.depth);
  open(nullptr);
}

void ScaledDisplay::placePicture(Rect region, Size source) {
  const Rect &now = picture_.region;
  if (now.x == region.x && now.y == region.y && now.width == region.width &&
      now.height == region.height && picture_.source.width == source.width &&
      picture_.source.height == source.height) {
    return;
  }
  picture_.region = region;
  picture_.source = source;
  if (!display_ || asIs_) return;
  // A window of another size opens anew; on the same display the picture is placed again.
  Fit fit = fullScreen_ ? FitPicture(picture_, {display_->w, display_->h}, aspect_)
                        : FitPicture(picture_, windowRoom_, aspect_, askedScale_);
  if (!fullScreen_ && (fit.shown.width != display_->w || fit.shown.height != display_->h)) {
    return reopen();
  }
  fit_ = fit;
  place();
  clear_bitmap(display_);
}

void ScaledDisplay::open(BITMAP *drawn) {
  bool wantFullScreen = (mode_.card == GFX_AUTODETECT_FULLSCREEN) != turnedOver_;
  asIs_ = false;
  if (DrawableDepth(mode_.depth)) {
    if ((wantFullScreen && openFullScreen()) || openWindow()) return begin(drawn);
  }
  // Last, a window of the mode's own size and depth, shown as it is.
  if (setDisplayMode(GFX_AUTODETECT_WINDOWED, mode_.size, mode_.depth)) {
    asIs_ = true;
    fullScreen_ = false;
    fit_ = Fit{mode_.size, Scale{}, mode_.size};
    return begin(drawn);
  }
  std::string reason = allegro_error;
  if (drawn) destroy_bitmap(drawn);
  set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  FailStartUp(kExitNoDisplay, "cannot set a %s %dx%d graphics mode at %d bits: %s",
              ModeName(mode_.card), mode_.size.width, mode_.size.height, mode_.depth,
              reason.c_str());
}

bool ScaledDisplay::openFullScreen() {
  // The desktop's own size: the monitor's mode is never changed.
  Size desktop = DesktopSize();
  if (desktop.width <= 0 || desktop.height <= 0) return false;
  Fit fit = FitPicture(picture_, desktop, aspect_);
  if (!setDisplayMode(GFX_AUTODETECT_FULLSCREEN, desktop, DisplayDepth(mode_.depth))) {
    return false;
  }
  fit_ = fit;
  fullScreen_ = true;
  say(FitNote(fit.source, fit.scale, aspect_, 0, desktop, true, doubling()));
  return true;
}

bool ScaledDisplay::openWindow() {
  WorkArea area = DesktopWorkArea();
  // Without a desktop size, only the factor asked for.
  Size room = area.size.width > 0 ? WindowRoom(area.size, area.fromWindowManager)
                                  : Size{mode_.size.width * std::max(askedScale_, 1),
                                         mode_.size.height * std::max(askedScale_, 1)};
  Fit fit = FitPicture(picture_, room, aspect_, askedScale_);
  Size window = fit.shown;
  // Centred on the work area: placed before it is shown, and again after, as a window manager
  // places a new window by its own rules.
  int x = area.x + std::max(0, (area.size.width - window.width) / 2);
  int y = area.y + std::max(0, (area.size.height - window.height) / 2);
  if (area.size.width > 0) MoveWindowTo(x, y);
  if (!setDisplayMode(GFX_AUTODETECT_WINDOWED, window, DisplayDepth(mode_.depth))) return false;
  if (area.size.width > 0) MoveWindowTo(x, y);
  fit_ = fit;
  fullScreen_ = false;
  windowRoom_ = room;
  say(FitNote(fit.source, fit.scale, aspect_, askedScale_, room, false, doubling()));
  return true;
}

bool ScaledDisplay::setDisplayMode(int card, Size size, int depth) {
  int drawingDepth = get_color_depth();
  set_color_depth(depth);
  bool set = set_gfx_mode(card, size.width, size.height, 0, 0) == 0;
  set_color_depth(drawingDepth);
  // A full-screen mode makes a window of its own, which carries the program's name all the same.
  if (set) NameWindows(ProgramName());
  // A display of another depth leaves Allegro's own 16-bit layout in place, and a 16-bit one
  // sets the desktop's: the shows' 5-6-5 colours, and the pictures converted for the display,
  // need theirs.
  UseX11PixelLayout();
  return set;
}

void ScaledDisplay::begin(BITMAP *drawn) {
  const Size &size = mode_.size;
  display_ = screen;
  place();
  drawn_ = drawn;
  if (!drawn_) {
    drawn_ = create_bitmap_ex(mode_.depth, size.width, size.height);
    clear_bitmap(drawn_);
  }
  if (bitmap_color_depth(display_) != mode_.depth) {
    converted_ = create_bitmap_ex(bitmap_color_depth(display_), size.width, size.height);
  }
  screen = drawn_;
}

void ScaledDisplay::place() {
  x_ = (display_->w - fit_.shown.width) / 2;
  y_ = (display_->h - fit_.shown.height) / 2;
}

BITMAP *ScaledDisplay::detach() {
  if (!display_) return nullptr;
  BITMAP *drawn = nullptr;
  // A mode set straight through Allegro, or allegro_exit, has already closed
  // what was drawn as the screen.
  if (screen == drawn_) {
    screen = display_;
    drawn = drawn_;
  }
  if (converted_) destroy_bitmap(converted_);
  display_ = drawn_ = converted_ = nullptr;
  return drawn;
}

void ScaledDisplay::end() {
  if (BITMAP *drawn = detach()) destroy_bitmap(drawn);
}

void ScaledDisplay::toggleFullScreen() {
  if (!display_) return;
  turnedOver_ = !turnedOver_;
  reopen();
}

void ScaledDisplay::reopen() {
  // A mode set puts Allegro's default palette on; the show's goes back on at once.
  PALETTE palette;
  get_palette(palette);
  open(detach());
  set_palette_range(palette, 0, PAL_SIZE - 1, FALSE);
}

int ScaledDisplay::doubling() const {
  return std::max(1, picture_.region.width / std::max(1, picture_.source.width));
}

void ScaledDisplay::present() {
  if (!display_) return;
  const Size &size = mode_.size;
  BITMAP *picture = drawn_;
  if (converted_) {
    // Through the palette of the moment, for an 8-bit screen.
    blit(drawn_, converted_, 0, 0, 0, 0, size.width, size.height);
    picture = converted_;
  }
  // Only the picture's region: the rest of the screen is black, as the display around it is.
  Rect region = asIs_ ? Rect{0, 0, size.width, size.height} : picture_.region;
  // Whole factors of the picture make Allegro's stretch a plain nearest-neighbour copy, also of a
  // doubled picture at an odd factor (a stretched picture's rows excepted, which it spreads
  // evenly).
  stretch_blit(picture, display_, region.x, region.y, region.width, region.height, x_, y_,
               fit_.shown.width, fit_.shown.height);
}

void ScaledDisplay::say(const std::string &note) {
  if (note.empty() || !said_.insert(note).second) return;
  std::fprintf(stderr, "%s: %s\n", ProgramName(), note.c_str());
}
