#pragma once
// Byte mappings that bring text into the form the pronunciation rules expect. Both work on single
// code page 1250 bytes and keep no state.

namespace mowa {

// The Polish letters of code page 852 (console input) to their code page 1250 bytes. Every other byte,
// box-drawing characters and other accented letters included, is returned as it is.
unsigned char cp852ToCp1250(unsigned char c);

// The Polish letters of code page 1250 back to their code page 852 bytes; every other byte as it is.
unsigned char cp1250ToCp852(unsigned char c);

// Lower-cases A to Z and the nine Polish capitals of code page 1250; every other byte is returned as it is.
unsigned char toLowerPolish(unsigned char c);

}  // namespace mowa
