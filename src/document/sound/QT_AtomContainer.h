#pragma once
// Settings atom containers as the movie-export components store them: a
// 12-byte header (ten zero bytes, a lock count) then one root atom 'sean'.
// Every atom has a 20-byte header, big-endian: size (header included), type,
// id, 2 reserved bytes, child count, 4 reserved bytes; an atom with children
// holds only atoms, any other holds its data. Containers arrive from stored
// preferences, so every reader checks each size and count against the bytes.

#include <cstdint>
#include <string>

// The bytes of one atom container.
using QT_AtomContainer = std::string;

// True when the bytes are a whole, well-formed container.
bool QT_AtomContainerIsValid(const QT_AtomContainer& container);
// An empty container (root atom without children).
QT_AtomContainer QT_AtomContainerNew();

// Finds the parent atom (id 1; type 0 is the root) and its child atom (id 1)
// and copies up to size bytes of its data into out. True on success; false
// when the container is damaged, an atom is missing or holds fewer bytes.
bool QT_AtomContainerGetParameter(const QT_AtomContainer& container, unsigned long parentType, unsigned long childType,
                                  unsigned long size, void* out);
// Replaces the child atom's data with size bytes. Throws QT_Exception 'nilp'
// when the container is damaged or an atom is missing.
void QT_AtomContainerSetParameter(QT_AtomContainer& container, unsigned long parentType, unsigned long childType,
                                  unsigned long size, const void* data);
// The whole data of the child atom, whatever its size; false as above.
bool QT_AtomContainerGetParameterData(const QT_AtomContainer& container, unsigned long parentType,
                                      unsigned long childType, std::string& out);
// True when the child atom (id 1) exists under its parent (id 1; 0 the root).
bool QT_AtomContainerHasParameter(const QT_AtomContainer& container, unsigned long parentType,
                                  unsigned long childType);
// Inserts the child atom with its data, or replaces its data; the parent (a
// root child with id 1) is inserted first when missing. Throws QT_Exception
// 'nilp' on a damaged container.
void QT_AtomContainerInsertParameter(QT_AtomContainer& container, unsigned long parentType, unsigned long childType,
                                     unsigned long size, const void* data);
