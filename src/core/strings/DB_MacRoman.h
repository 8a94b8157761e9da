#pragma once
// Mac OS Roman, the 8-bit text encoding of old stored strings: one byte gives
// one UTF-16 unit (0x00-0x7F are ASCII).

unsigned short DB_MacRomanToUnicode(unsigned char byte);
