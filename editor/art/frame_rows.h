// The rows the form and the information page share: the banner above, the key legend and the
// help text below.
#pragma once

#include "editor/art/screen_text.h"

namespace editor::art {

// A light grey on black image: the banner (rows 1-7) and the key legend with the help text
// (rows 18-25) around `middle` (rows 8-17).
console::ScreenImage framed_image(const TextRows& middle);

}  // namespace editor::art
