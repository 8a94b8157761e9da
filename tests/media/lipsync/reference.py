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


def viterbi(lines):
    """Brute-force best path through a loop of left-to-right models joined by
    a bigram, from the state output log probabilities.

    Input: M T N; M x N transition rows (logs); M bigram rows (logs); M x T
    rows of the N - 2 emitting states' log probabilities. Output: one row per
    segment: model index, first frame, last frame (frames from 1). A log value
    at or below -5e9 is an impossible step. Float64 throughout.
    """
    small = -0.5e10
    M, T, N = (int(v) for v in lines[0][:3])
    at = 1
    a = []
    for m in range(M):
        a.append([[float(v) for v in lines[at + i]] for i in range(N)])
        at += N
    bg = [[float(v) for v in lines[at + m]] for m in range(M)]
    at += M
    b = [[[float(v) for v in lines[at + m * T + t]] for t in range(T)] for m in range(M)]
    ok = lambda v: v > small
    NEG = None
    # delta[m][i] for emitting states i = 1 .. N - 2 (0-based state index).
    delta = [[NEG] * N for _ in range(M)]
    back = []  # per frame: back[t][m][i] = ("in", j) or ("entry", m2, j2)
    for m in range(M):
        for i in range(1, N - 1):
            if ok(a[m][0][i]):
                delta[m][i] = (0.0 + a[m][0][i]) + b[m][0][i - 1]
    back.append([[("start",)] * N for _ in range(M)])
    for t in range(1, T):
        # Exit and entry of the previous frame.
        exits = []
        for m in range(M):
            best, arg = NEG, None
            for j in range(1, N - 1):
                if delta[m][j] is not None and ok(a[m][j][N - 1]):
                    v = delta[m][j] + a[m][j][N - 1]
                    if best is None or v > best:
                        best, arg = v, j
            exits.append((best, arg))
        entry = []
        for m in range(M):
            best, arg = NEG, None
            for m2 in range(M):
                e, j2 = exits[m2]
                if e is None or not ok(bg[m2][m]):
                    continue
                d = e + bg[m2][m]
                if not ok(d):
                    continue
                if best is None or d > best:
                    best, arg = d, (m2, j2)
            entry.append((best, arg))
        new = [[NEG] * N for _ in range(M)]
        bk = [[None] * N for _ in range(M)]
        for m in range(M):
            for i in range(1, N - 1):
                best, arg = NEG, None
                cands = []
                if entry[m][0] is not None and ok(a[m][0][i]):
                    cands.append((entry[m][0] + a[m][0][i], ("entry",) + entry[m][1]))
                for j in range(1, N - 1):
                    if delta[m][j] is not None and ok(a[m][j][i]):
                        cands.append((delta[m][j] + a[m][j][i], ("in", j)))
                for v, arg2 in cands:
                    if best is None or v > best:
                        best, arg = v, arg2
                if best is not None:
                    new[m][i] = best + b[m][t][i - 1]
                    bk[m][i] = arg
        delta = new
        back.append(bk)
    best, at_end = NEG, None
    for m in range(M):
        for j in range(1, N - 1):
            if delta[m][j] is not None and ok(a[m][j][N - 1]):
                v = delta[m][j] + a[m][j][N - 1]
                if best is None or v > best:
                    best, at_end = v, (m, j)
    if at_end is None:
        return []
    segs = []
    m, i = at_end
    end = T
    for t in range(T - 1, -1, -1):
        step = back[t][m][i]
        if step[0] == "start":
            segs.append([m, 1, end])
        elif step[0] == "entry":
            segs.append([m, t + 1, end])
            end = t
            m, i = step[1], step[2]
        else:
            i = step[1]
    segs.reverse()
    return segs


COMMANDS = {"viterbi": viterbi, "slogdet": slogdet, "densities": densities, "deltas": deltas, "rfft": rfft, "mfcc": mfcc}

if __name__ == "__main__":
    command, source, target = sys.argv[1:4]
    result = COMMANDS[command](rows(source))
    with open(target, "w") as f:
        for r in result:
            f.write(" ".join(repr(float(v)) for v in r) + "\n")
