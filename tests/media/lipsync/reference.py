#!/usr/bin/python3
"""Independent references for the lip-sync recogniser's tests (numpy, scipy).

    reference.py <command> <input file> <output file>

Inputs and outputs are plain text, one case or frame per line, written and
read by the C++ tests. Each command is written from the description of the
computation, not from the C++ code.
"""
import sys

import numpy as np
from scipy.stats import multivariate_normal


def rows(path):
    with open(path) as f:
        return [np.array([float(v) for v in line.split()]) for line in f if line.strip()]


def slogdet(lines):
    out = []
    for r in lines:
        n = int(r[0])
        m = r[1:1 + n * n].reshape(n, n)
        out.append([np.linalg.slogdet(m)[1]])
    return out


def densities(lines):
    # kind n x[n] mean[n] params: diag -> variances[n]; full -> inverse
    # covariance[n*n]; xform -> transform[n*n] (covariance = (A^T A)^-1).
    out = []
    for r in lines:
        kind, n = int(r[0]), int(r[1])
        x, mean, p = r[2:2 + n], r[2 + n:2 + 2 * n], r[2 + 2 * n:]
        if kind == 0:
            cov = np.diag(p[:n])
        elif kind == 1:
            cov = np.linalg.inv(p[:n * n].reshape(n, n))
        else:
            a = p[:n * n].reshape(n, n)
            cov = np.linalg.inv(a.T @ a)
        out.append([multivariate_normal.logpdf(x, mean=mean, cov=cov)])
    return out


def regression(x):
    # Window 2: forward differences for the first two frames, backward for
    # the last two (backward wins where they meet), the regression formula
    # between.
    t_count = x.shape[0]
    d = np.zeros_like(x)
    for t in range(t_count):
        if t >= t_count - 2:
            d[t] = x[t] - x[t - 1]
        elif t < 2:
            d[t] = x[t + 1] - x[t]
        else:
            d[t] = ((x[t + 1] - x[t - 1]) + 2 * (x[t + 2] - x[t - 2])) / 10.0
    return d


def deltas(lines):
    x = np.array(lines)
    d = regression(x)
    a = regression(d)
    return np.hstack([x, d, a]).tolist()


def rfft(lines):
    out = []
    for r in lines:
        bins = np.fft.rfft(r)[: len(r) // 2]
        out.append(np.column_stack([bins.real, bins.imag]).ravel().tolist())
    return out


def mfcc(lines):
    """MFCC_E of 8 kHz samples: 25 ms Hamming windows every 10 ms, 30 mel
    channels of spectral magnitude, 8 cepstra, natural-log energy of the raw
    window, normalised so the loudest frame has 1.0."""
    s = np.concatenate(lines).astype(np.float64)
    period = 1250.0
    size, shift = int(25.0 * 1e4 / period), int(10.0 * 1e4 / period)
    channels, ceps, k_pre = 30, 8, 0.9375
    frames = 0 if len(s) < size else (len(s) - size) // shift + 1
    n = 2
    while n < size:
        n *= 2
    fres = 1e7 / (n * period * 700.0)
    mel = lambda k: 1127.0 * np.log(1.0 + k * fres)
    nyq = mel(n // 2)
    centres = np.array([i / (channels + 1) * nyq for i in range(0, channels + 2)])  # centres[0] = 0
    window = np.hamming(size)
    out = []
    for i in range(frames):
        w = s[i * shift:i * shift + size].copy()
        energy = np.sum(w * w)
        log_e = np.log(energy) if energy >= 2.45e-308 else 3.0
        pre = np.empty_like(w)
        pre[1:] = w[1:] - k_pre * w[:-1]
        pre[0] = w[0] * (1.0 - k_pre)
        mag = np.abs(np.fft.rfft(pre * window, n))
        fb = np.zeros(channels + 2)
        for k in range(1, n // 2):
            m = mel(k)
            c = int(np.sum(centres[1:] < m))
            weight = (centres[c + 1] - m) / (centres[c + 1] - centres[c])
            if c > 0:
                fb[c] += mag[k] * weight
            if c < channels:
                fb[c + 1] += mag[k] * (1.0 - weight)
        logs = np.log(np.maximum(1.0, fb[1:channels + 1]))
        j = np.arange(1, ceps + 1)[:, None]
        kk = np.arange(1, channels + 1)[None, :]
        c = np.sqrt(2.0 / channels) * np.sum(logs[None, :] * np.cos(np.pi * j * (kk - 0.5) / channels), axis=1)
        out.append(list(c) + [log_e])
    if out:
        top = max(f[-1] for f in out)
        for f in out:
            f[-1] = f[-1] - top + 1.0
    return out


COMMANDS = {"slogdet": slogdet, "densities": densities, "deltas": deltas, "rfft": rfft, "mfcc": mfcc}

if __name__ == "__main__":
    command, source, target = sys.argv[1:4]
    result = COMMANDS[command](rows(source))
    with open(target, "w") as f:
        for r in result:
            f.write(" ".join(repr(float(v)) for v in r) + "\n")
