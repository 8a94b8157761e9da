// Parameter files on disk and the 8 kHz speech the feature tool reads.
//
// A parameter file is a 12-byte header, big-endian: frame count (32 bits),
// sample period in 100 ns (32 bits), bytes per frame (16 bits), parameter
// kind (16 bits); then the frames, big-endian 32-bit floats (16-bit values
// for WAVEFORM and IREFC). The model tooling trains on files written here.
//
// Both readers take outside bytes: every count is checked against the bytes
// held, and damage is a recogniser error (LipsyncException), never a crash.
#pragma once

#include "media/lipsync/LS_ParmData.h"

#include <string>
#include <vector>

namespace lipsync {

// The file's bytes of df (its frames as they are).
std::string WriteParmFile(const DataFile& df);
// Reads a parameter file into df (frames in the arena).
void ReadParmFile(const std::string& bytes, DataFile* df);

// 16-bit mono PCM at 8000 Hz from a RIFF WAVE file's bytes.
std::vector<short> ReadWave8k(const std::string& bytes);
// A RIFF WAVE file of 16-bit mono PCM at 8000 Hz.
std::string WriteWave8k(const std::vector<short>& samples);

} // namespace lipsync
