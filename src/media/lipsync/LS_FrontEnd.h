// The recogniser's front end: one chunk of 8 kHz 16-bit mono speech to
// mel-frequency cepstral frames with log energy (MFCC_E): 10 ms frames over
// 25 ms Hamming windows, 30 mel channels, 8 cepstra, then the log energy
// normalised so the loudest frame has 1.0.
//
// The models are trained on these very frames (the feature tool in tools/
// runs this code), so every step is deterministic and exact to the text
// below; the real FFT is a correct one (every bin recombined).
#pragma once

#include "media/lipsync/LS_ParmData.h"

namespace lipsync {

// Module parameters (restored when the arena closes).
extern float fDur;     // 25.0 ms analysis window
extern float fPeriod;  // 10.0 ms frame period
extern float preEmp;   // 0.9375; 0 or less: no pre-emphasis
extern int pOrder;     // 30 mel channels
extern int nParms;     // 8 cepstra
extern float escale;   // 1.0 scale of the normalised log energy

// Values derived per chunk by CvtInit (0 outside a chunk).
struct FrontEndDerived
{
    int frSize = 0;       // samples per window
    int frRate = 0;       // samples per frame shift
    int nFrames = 0;
    int nComps = 0;       // nParms + 1
    int bytesPerFrame = 0;
    int fftN = 0;
    float fres = 0.0f;
};
extern FrontEndDerived frontEnd;
void ResetFrontEndModule();
// The Hamming table (emptied when the arena closes).
void ResetSignalModule();
int HammingLength();

// Frames of 8 kHz speech, encoded into out (created here). Returns the
// bytes per frame.
int LipSyncEnc(const short* samples, int byteCount, DataFile* out);
// Derived values and filterbank tables from the input's sample period.
void CvtInit(const DataFile* in);
// One frame per analysis window, energy not yet normalised.
void MFconvert(const DataFile* in, DataFile* out);
// Samples first ... last (from 0) of 16-bit waveform data as floats.
void GetFrame(const DataFile* in, int first, int last, Vector& v);

// Filterbank of the current chunk: cf[0 ... pOrder + 1], the lower channel
// and lower weight of bins 0 ... N/2 - 1.
float CentreFreq(int i);
int LowerChannel(int bin);
float LowerWeight(int bin);

void PreEmphasise(Vector& s, float k);
void GenHamWindow(int frameSize);
void Ham(Vector& s);
// In place over s[1 ... 2M] as M interleaved complex values; forward uses
// e^(-i), the inverse is unscaled.
void FFT(Vector& s, int invert);
// The spectrum of N = s.Size() real values: bin k's real and imaginary
// parts at s[2k + 1], s[2k + 2] for k = 0 ... N/2 - 1, bin 0's imaginary
// part 0.
void Realft(Vector& s);

} // namespace lipsync
