#pragma once
// The document versions this program reads: 30, 31, 51 to 62 and 64.
// Version 63 is refused, like every other value. Used by the document header
// and the palette file readers.

bool IsVersionSupported(int version);
