#pragma once
// The hand-vectorised loops of the image functions. Each one is written with SSE2
// intrinsics (part of the x86-64 base instruction set, so both builds have it) where
// the compiler cannot vectorize the loop on its own, and has its plain form beside
// it: the vector loop takes whole blocks of a row, the plain loop the rest, and both
// give the same bytes and digits. Switching the vector loops off makes the plain
// forms do all the work, which is how the reference tests check the two against each
// other. On by default; switch it only while no image function runs.

#if !defined(__SSE2__)
#error "the image functions' vector loops need SSE2"
#endif

// Whether the vector loops run.
bool VectorLoopsEnabled();
void EnableVectorLoops(bool enabled);
