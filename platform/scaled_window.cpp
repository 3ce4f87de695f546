// An integer-scaled window: the program draws into a screen of the mode's size, shown enlarged.
#include "scaled_window.h"

#include <cstdlib>

#include "settings.h"

int ScaledWindow::FactorFromEnvironment() {
  const char *setting = std::getenv("WAVLOR_SCALE");
  if (!setting || !*setting) return 1;
  long factor = 1;
  if (!ParseSettingNumber(setting, 1, 8, &factor)) {
    FailStartUp(kExitBadEnvironment, "bad WAVLOR_SCALE \"%s\": give a whole factor, 1 to 8",
                setting);
  }
  return int(factor);
}

void ScaledWindow::begin(int factor) {
  end();
  if (factor <= 1 || !screen) return;
  factor_ = factor;
  window_ = screen;
  drawn_ = create_bitmap(window_->w / factor, window_->h / factor);
  clear_bitmap(drawn_);
  screen = drawn_;
}

void ScaledWindow::end() {
  if (!window_) return;
  // A mode set straight through Allegro, or allegro_exit, has already closed
  // what was drawn as the screen.
  if (screen == drawn_) {
    screen = window_;
    destroy_bitmap(drawn_);
  }
  window_ = drawn_ = nullptr;
}

void ScaledWindow::present() {
  if (!window_) return;
  // A whole factor makes Allegro's stretch a plain nearest-neighbour copy.
  stretch_blit(drawn_, window_, 0, 0, drawn_->w, drawn_->h, 0, 0, window_->w, window_->h);
}
