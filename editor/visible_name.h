// A file name made safe to print on a terminal: every byte that a terminal could act on
// instead of showing becomes a visible escape, so a name can neither move the cursor nor
// change the screen, and the text still says exactly which bytes the name has.
//
//   \\     the backslash itself
//   \e     the escape character (0x1B)
//   \xHH   any other control byte (0x00-0x1F, 0x7F), each byte of a C1 control character
//          (U+0080-U+009F) and each byte that is not part of valid UTF-8; two lowercase
//          hexadecimal digits
//
// Every other character (printable ASCII and valid UTF-8) is kept as it is.
#pragma once

#include <string>
#include <string_view>

namespace editor {

std::string visible_name(std::string_view name);

}  // namespace editor
