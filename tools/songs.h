// The two placeholder modules: generated instruments and short repeating chord songs.
#pragma once

#include "xm_writer.h"

XmModule ComposeWavlorSong();
XmModule ComposeWavlor2Song();
