#pragma once
// The stream of a parameter set:
//
//   offset 0, 8 bytes: the stream's total length in bytes, these 8 included,
//                      signed 64-bit big-endian
//   offset 8, the rest: the values as one variant holding a map of string to
//                      variant, in the toolkit's data-stream encoding of
//                      stream version 11 (Qt 4.5), big-endian
//
// A variant is a 32-bit type id, an 8-bit null flag and the value; a string
// is a 32-bit byte count (all bits set: a null string) and UTF-16BE units;
// a byte array the same with bytes; a list, string list or map a 32-bit count
// and the elements (a map's as key string, value variant).
//
// Writing goes through the toolkit's own data stream. Reading does not: the
// bytes come from outside, and the toolkit's reader would reserve what a
// count claims, recurse as deep as the bytes nest and build any registered
// type. Ours reads only these kinds, by their version-11 ids:
//   0 none, 1 truth value, 2 int32, 3 uint32, 4 int64, 5 uint64, 6 double,
//   7 one UTF-16 unit, 8 map, 9 list, 10 string, 11 string list,
//   12 byte array, 129 long (64-bit), 130 int16, 131 int8, 132 unsigned long
//   (64-bit), 133 uint16, 134 uint8, 135 float (32-bit)
// checks every count against the bytes left, nests at most kMaxDepth deep and
// must end exactly at the stated length; anything else is refused whole.

#include <QByteArray>
#include <QVariantMap>

namespace IMA_ParameterStream {

constexpr int kMaxDepth = 32;

// The whole stream of values.
QByteArray write(const QVariantMap& values);

// The values of a whole stream; false (and values empty) when the bytes do
// not decode.
bool read(const void* bytes, unsigned long long size, QVariantMap& values);

} // namespace IMA_ParameterStream
