// The rows the form and the information page share: the banner above, the key legend and the
// help text below.
#pragma once

#include "editor/art/screen_text.h"

namespace editor::art {

extern const TextRows kBannerRows;  // rows 1-7
extern const TextRows kLegendRows;  // rows 18-25

}  // namespace editor::art
