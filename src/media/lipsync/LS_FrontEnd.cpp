/*
 * Turns a buffer of 16-bit samples into feature frames of cepstra plus log energy. LipSyncEnc
 * drives it: CvtInit derives the frame layout and builds the filterbank tables, SpCreate sets up
 * the output, and MFconvert takes every window through energy, pre-emphasis, Hamming, real FFT,
 * mel channels, logs and cosine transform. A last pass shifts the energies, which needs all frames
 * to be done. Settings, derived values and tables are module globals, so CvtInit must run before
 * MFconvert and one chunk must be finished before the next starts.
 */
#include "media/lipsync/LS_FrontEnd.h"

#include <cmath>
#include <memory>

namespace lipsync {

float fDur = 25.0f;
float fPeriod = 10.0f;
float preEmp = 0.9375f;
int pOrder = 30;
int nParms = 8;
float escale = 1.0f;
FrontEndDerived frontEnd;

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kPi = 3.14159265358979323846;
constexpr int kWavePeriod = 1250;  // 8000 Hz in 100 ns units

// Filterbank tables of the chunk, in the arena.
Vector* s_cf = nullptr;     // [1 ... pOrder + 1]
// Value c means the bin lies between centres c and c + 1; 0 means it lies below the first centre.
int* s_loChan = nullptr;    // [0 ... N/2 - 1]
Vector* s_loWt = nullptr;   // [1 ... N/2], bin k at k + 1
// The Hamming table (regenerated when the window length changes).
Vector* s_hamWin = nullptr;

// Clears each pointer after freeing it, so the accessors below return 0 and do not touch freed
// tables if CvtInit stops half way.
void freeTables()
{
    delete s_cf;
    s_cf = nullptr;
    ArenaFree(s_loChan);
    s_loChan = nullptr;
    delete s_loWt;
    s_loWt = nullptr;
}

// fres is the bin width divided by 700 Hz. With 256 points at 8 kHz a bin is 31.25 Hz wide, fres
// is about 0.0446, and bin 128 (4000 Hz) gives about 2146 mel.
double mel(int k, float fres)
{
    return 1127.0 * std::log(1.0 + k * double(fres));
}

} // namespace

void ResetFrontEndModule()
{
    // Tables are arena blocks: forgotten here, freed by the arena.
    s_cf = nullptr;
    s_loChan = nullptr;
    s_loWt = nullptr;
    fDur = 25.0f;
    fPeriod = 10.0f;
    preEmp = 0.9375f;
    pOrder = 30;
    nParms = 8;
    escale = 1.0f;
    frontEnd = FrontEndDerived();
}

void ResetSignalModule()
{
    s_hamWin = nullptr;
}

int HammingLength()
{
    return s_hamWin ? s_hamWin->Size() : 0;
}

void CvtInit(const DataFile* in)
{
    if (in->sampPeriod <= 0 || pOrder < 1 || nParms < 1 || fDur <= 0.0f || fPeriod <= 0.0f)
        Error(999, "CvtInit: Bad front-end settings");
    FrontEndDerived d;
    // One millisecond is 10,000 units of 100 ns: 25 ms at a period of 1250 gives 250000 / 1250 =
    // 200 samples, and 10 ms gives 80.
    d.frSize = int(double(fDur) * 1.0E4 / in->sampPeriod);
    d.frRate = int(double(fPeriod) * 1.0E4 / in->sampPeriod);
    if (d.frSize < 2 || d.frRate < 1)
        Error(999, "CvtInit: Bad front-end settings");
    // A chunk shorter than one window gives no frame (the plain count would
    // give one reaching past the samples).
    d.nFrames = in->nSamples < d.frSize ? 0 : (in->nSamples - d.frSize) / d.frRate + 1;
    d.nComps = nParms + 1;
    d.bytesPerFrame = 4 * d.nComps;
    // The first power of two that holds the window, so 200 samples give 256. Doubling stops at
    // 4096; of a longer window MFconvert transforms only the first 4096 samples.
    int n = 2;
    while (n < d.frSize && n <= 2048)
        n *= 2;
    d.fftN = n;
    d.fres = float(1.0E7 / (double(n) * in->sampPeriod * 700.0));
    frontEnd = d;

    freeTables();
    const int half = n / 2;
    s_cf = new Vector(pOrder + 1);
    const double mlo = 0.0;
    const double mhi = mel(half, d.fres);
    // The centres are evenly spaced in mel. The last one is only the upper edge of channel pOrder:
    // with 30 channels the step is about 2146 / 31 = 69 mel.
    for (int i = 1; i <= pOrder + 1; ++i)
        (*s_cf)[i] = float(double(i) / (pOrder + 1) * (mhi - mlo) + mlo);
    s_loChan = static_cast<int*>(ArenaCalloc(unsigned(half), sizeof(int)));
    if (!s_loChan)
        Error(2, "CvtInit: Cannot create filterbank tables");
    s_loWt = new Vector(half);
    int chan = 0;
    // Bins and centres both rise, so chan moves only forward. It ends as the number of centres
    // below the bin.
    for (int k = 0; k < half; ++k) {
        const float m = float(mel(k, d.fres));
        while (chan < pOrder + 1 && (*s_cf)[chan + 1] < m)
            ++chan;
        // Keeps chan + 1 inside the table; past its end CentreFreq returns 0 and the weight would
        // be meaningless.
        if (chan > pOrder)
            chan = pOrder;
        s_loChan[k] = chan;
        // For channel 0 this gives 0, the lower edge. The weight falls from 1 at the lower centre
        // to 0 at the upper: between 69 and 138, a bin at 92 gets 46 / 69 = 0.67.
        const float lo = CentreFreq(chan);
        const float hi = CentreFreq(chan + 1);
        (*s_loWt)[k + 1] = (hi - m) / (hi - lo);
    }
}

float CentreFreq(int i)
{
    if (i <= 0 || !s_cf || i > s_cf->Size())
        return 0.0f;
    return (*s_cf)[i];
}

int LowerChannel(int bin)
{
    return s_loChan && bin >= 0 && bin < frontEnd.fftN / 2 ? s_loChan[bin] : 0;
}

float LowerWeight(int bin)
{
    return s_loWt && bin >= 0 && bin < frontEnd.fftN / 2 ? (*s_loWt)[bin + 1] : 0.0f;
}

void GetFrame(const DataFile* in, int first, int last, Vector& v)
{
    if (in->sampSize != 2)
        Error(999, "SpOpen: No Convertor for format %s", "(waveform samples not 16-bit)");
    if (first < 0 || last >= in->nSamples || last - first + 1 > v.Size())
        Error(999, "GetFrame: Samples %d to %d outside the data", first, last);
    const auto* s = reinterpret_cast<const short*>(in->data);
    for (int i = first, j = 1; i <= last; ++i, ++j)
        v[j] = float(s[i]);
}

void PreEmphasise(Vector& s, float k)
{
    // Runs backwards so that s[i - 1] is still the unfiltered sample when it is used.
    for (int i = s.Size(); i >= 2; --i)
        s[i] -= s[i - 1] * k;
    // The first sample serves as its own predecessor; with k = 0.9375 it keeps 0.0625 of its
    // value.
    if (s.Size() >= 1)
        s[1] *= 1.0f - k;
}

void GenHamWindow(int frameSize)
{
    if (s_hamWin && s_hamWin->Size() == frameSize)
        return;
    delete s_hamWin;
    // Cleared before the allocation, so a failure there leaves no pointer to the freed table.
    s_hamWin = nullptr;
    s_hamWin = new Vector(frameSize);
    const double a = frameSize > 1 ? kTwoPi / (frameSize - 1) : 0.0;
    for (int i = 1; i <= frameSize; ++i)
        (*s_hamWin)[i] = float(0.54 - 0.46 * std::cos(a * (i - 1)));
}

void Ham(Vector& s)
{
    GenHamWindow(s.Size());
    for (int i = 1; i <= s.Size(); ++i)
        s[i] *= (*s_hamWin)[i];
}

// Sorts the values by bit-reversed index, then merges blocks of mmax floats in pairs until one
// block spans the array. Size counts floats, so 256 of them make a 128-point complex transform.
void FFT(Vector& s, int invert)
{
    const int n = s.Size();
    if (n < 2 || (n & (n - 1)) != 0)
        Error(999, "FFT: Size %d is not a power of 2", n);
    // Bit-reversal reordering of the complex values.
    for (int i = 1, j = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(s[j], s[i]);
            std::swap(s[j + 1], s[i + 1]);
        }
        int m = n >> 1;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // Butterflies, twiddle factors by recurrence.
    for (int mmax = 2; n > mmax; mmax *= 2) {
        const int istep = 2 * mmax;
        const double theta = (invert ? kTwoPi : -kTwoPi) / mmax;
        double wtemp = std::sin(0.5 * theta);
        // This is cos(theta) - 1 in a form that stays precise for small angles; the recurrence
        // adds it to the current factor.
        const double wpr = -2.0 * wtemp * wtemp;
        const double wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (int m = 1; m < mmax; m += 2) {
            for (int i = m; i <= n; i += istep) {
                const int j = i + mmax;
                const float tempr = float(wr * s[j] - wi * s[j + 1]);
                const float tempi = float(wr * s[j + 1] + wi * s[j]);
                s[j] = s[i] - tempr;
                s[j + 1] = s[i + 1] - tempi;
                s[i] += tempr;
                s[i + 1] += tempi;
            }
            // wtemp keeps the old real part, which the next line still needs.
            wr = (wtemp = wr) * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
        }
    }
}

void Realft(Vector& s)
{
    const int n = s.Size();
    if (n < 4)
        Error(999, "FFT: Size %d is not a power of 2", n);
    FFT(s, 0);
    // s now holds Z, the transform of z[j] = x[2j] + i x[2j+1] (M = N/2
    // points). Bin k of the real transform: X[k] = E + w O, X[M-k] =
    // conj(E - w O), E = (Z[k] + conj Z[M-k]) / 2, O = (Z[k] - conj Z[M-k]) / 2i,
    // w = e^(-2 pi i k / N): every pair up to and including k = M/2.
    const int M = n / 2;
    const double theta = -kTwoPi / n;
    double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(theta);
    double wr = 1.0 + wpr, wi = wpi;
    for (int k = 1; k <= M / 2; ++k) {
        const int a = 2 * k + 1, b = 2 * (M - k) + 1;
        // Bins k and M - k are rebuilt from each other, so both are read before either is written.
        // At k = M / 2 they coincide and one write is enough.
        const double zr = s[a], zi = s[a + 1], yr = s[b], yi = s[b + 1];
        const double er = 0.5 * (zr + yr), ei = 0.5 * (zi - yi);
        const double orr = 0.5 * (zi + yi), oi = -0.5 * (zr - yr);
        const double tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
        s[a] = float(er + tr);
        s[a + 1] = float(ei + ti);
        if (b != a) {
            s[b] = float(er - tr);
            s[b + 1] = float(-(ei - ti));
        }
        wr = (wtemp = wr) * wpr - wi * wpi + wr;
        wi = wi * wpr + wtemp * wpi + wi;
    }
    // The real part of Z[0] is the sum of the even samples and the imaginary part that of the odd
    // ones, so together they give bin 0. The bin at half the sample rate is not kept.
    s[1] = s[1] + s[2];
    s[2] = 0.0f;
}

void MFconvert(const DataFile* in, DataFile* out)
{
    const FrontEndDerived& d = frontEnd;
    const int half = d.fftN / 2;
    std::unique_ptr<Vector> frame(new Vector(d.frSize));
    std::unique_ptr<Vector> fft(new Vector(d.fftN));
    std::unique_ptr<Vector> fbank(new Vector(pOrder));
    std::unique_ptr<Vector> result(new Vector(d.nComps));
    const int copied = d.frSize < d.fftN ? d.frSize : d.fftN;
    const double dctScale = std::sqrt(2.0 / pOrder);
    // Windows overlap and an incomplete last one is dropped: 1000 samples give (1000 - 200) / 80 +
    // 1 = 11 frames, the last covering samples 800 to 999.
    for (int i = 0; i < d.nFrames; ++i) {
        Vector& s = *frame;
        GetFrame(in, i * d.frRate, i * d.frRate + d.frSize - 1, s);

        // Energy comes from the raw samples, so it must be summed before the next steps change s
        // in place.
        double sum = 0.0;
        for (int j = 1; j <= d.frSize; ++j)
            sum += double(s[j]) * s[j];
        const float logE = sum < MINLARG ? 3.0f : float(std::log(sum));

        if (preEmp > 0.0f)
            PreEmphasise(s, preEmp);
        Ham(s);

        Vector& f = *fft;
        // Realft left the previous spectrum here, and the part beyond the window (200 of 256
        // values are copied) must be zero.
        f.Zero();
        for (int j = 1; j <= copied; ++j)
            f[j] = s[j];
        Realft(f);

        Vector& fb = *fbank;
        fb.Zero();
        // Bin 0 is left out. Each magnitude is shared between two neighbouring channels; below the
        // first centre the lower share is dropped, and above centre pOrder the upper one.
        for (int k = 1; k < half; ++k) {
            const float re = f[2 * k + 1], im = f[2 * k + 2];
            const float m = std::sqrt(re * re + im * im);
            const int c = s_loChan[k];
            const float w = m * (*s_loWt)[k + 1];
            if (c > 0)
                fb[c] += w;
            if (c < pOrder)
                fb[c + 1] += m - w;
        }
        for (int c = 1; c <= pOrder; ++c)
            fb[c] = float(std::log(fb[c] < 1.0f ? 1.0 : double(fb[c])));

        Vector& r = *result;
        for (int j = 1; j <= nParms; ++j) {
            float c = 0.0f;
            for (int k = 1; k <= pOrder; ++k)
                c += fb[k] * float(std::cos(kPi * j * (k - 0.5) / pOrder));
            r[j] = float(c * dctScale);
        }
        r[nParms + 1] = logE;
        PutSample(out, i, r.Data());
    }
}

int LipSyncEnc(const short* samples, int byteCount, DataFile* out)
{
    DataFile in;
    in.nSamples = byteCount > 0 ? byteCount / 2 : 0;
    in.sampPeriod = kWavePeriod;
    in.sampSize = 2;
    in.parmKind = WAVEFORM;
    in.data = reinterpret_cast<unsigned char*>(const_cast<short*>(samples));
    in.dataSize = in.nSamples * 2;
    // CvtInit then derives zero frames, so MFconvert never reads the null data.
    if (!samples)
        in.nSamples = 0;
    CvtInit(&in);
    SpCreate(int(fPeriod * 10000.0f), frontEnd.bytesPerFrame, MFCC_E, out);
    MFconvert(&in, out);

    // The loudest frame gets energy 1.0.
    const int e = nParms;  // index of the energy, from 0
    // Frame 0 seeds the maximum, so no starting value can win over the data. Energies of 20 and 15
    // with escale 1 become 1.0 and -4.0.
    float largest = 0.0f;
    for (int i = 0; i < out->nSamples; ++i) {
        const float v = reinterpret_cast<const float*>(out->data + long(i) * out->sampSize)[e];
        if (i == 0 || v > largest)
            largest = v;
    }
    for (int i = 0; i < out->nSamples; ++i) {
        float* f = reinterpret_cast<float*>(out->data + long(i) * out->sampSize);
        f[e] = (f[e] - largest) * escale + 1.0f;
    }
    return frontEnd.bytesPerFrame;
}

} // namespace lipsync
