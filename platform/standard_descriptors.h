// The three standard descriptors, made safe to rely on before a program opens anything.
#pragma once

namespace platform {

// A standard descriptor that was closed when the program started would be handed out again by
// the program's next open (the file it edits, a pipe of its own), and keys would then be read
// from that, or screen output written into it. /dev/null takes each closed one's place first,
// so a closed input reads as an input that has ended and a closed output swallows what comes.
// Call first thing in main.
void fill_closed_standard_descriptors();

}  // namespace platform
