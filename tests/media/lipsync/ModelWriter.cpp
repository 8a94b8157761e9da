/*
 * Turns plain model descriptions into a stream of float tokens and makes up such descriptions at
 * random. RandomModel fills a ModelSpec from the caller's generator, FullSizeModel adds the
 * constants, ModelFloats flattens the result and Bytes serialises the floats. The sizes inside a
 * description are not checked against each other, so whoever builds one by hand decides whether
 * the stream is consistent. Values depend on the order of the random draws, so an added draw
 * changes those after it.
 */
#include "ModelWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace lipsynctest {

std::vector<float> ModelFloats(const ModelSpec& m)
{
    std::vector<float> f;
    // Both helpers append one float in the same way; the two names only tell codes from values
    // where they are called.
    auto sym = [&](int code) { f.push_back(float(code)); };
    auto num = [&](double v) { f.push_back(float(v)); };
    int vecSize = 0;
    for (int w : m.widths)
        vecSize += w;
    sym(0);
    sym(4), num(m.nStates);
    sym(5), num(double(m.widths.size()));
    for (int w : m.widths)
        num(w);
    sym(6), num(vecSize);
    sym(m.full ? 12 : 11);
    if (m.sampleKind)
        sym(500);
    sym(7);
    for (std::size_t i = 0; i < m.states.size(); ++i) {
        const StateSpec& st = m.states[i];
        // The index is shifted by 2 because the entry state has no spec: the three specs of a
        // 5-state model are written as 2, 3 and 4.
        sym(14), num(double(i) + 2);
        sym(3);
        for (const StreamSpec& s : st.streams)
            num(double(s.mixes.size()));
        if (!st.streamWeights.empty()) {
            sym(18), num(double(st.streamWeights.size()));
            for (float w : st.streamWeights)
                num(w);
        }
        for (std::size_t s = 0; s < st.streams.size(); ++s) {
            sym(17), num(double(s) + 1);
            for (std::size_t k = 0; k < st.streams[s].mixes.size(); ++k) {
                const MixSpec& mx = st.streams[s].mixes[k];
                sym(16), num(double(k) + 1), num(mx.weight);
                sym(19), num(double(mx.mean.size()));
                for (float v : mx.mean)
                    num(v);
                if (m.full) {
                    const std::size_t n = mx.inv.size();
                    sym(21), num(double(n));
                    // Only the upper triangle is written, row by row: for n = 3 the size given is
                    // 3 and 6 values follow.
                    for (std::size_t r = 0; r < n; ++r)
                        for (std::size_t c = r; c < n; ++c)
                            num(mx.inv[r][c]);
                } else {
                    sym(20), num(double(mx.var.size()));
                    for (float v : mx.var)
                        num(v);
                }
                if (mx.hasGConst)
                    sym(23), num(mx.gConst);
            }
        }
    }
    sym(26), num(double(m.trans.size()));
    for (const auto& row : m.trans)
        for (float v : row)
            num(v);
    sym(2);
    sym(29);
    return f;
}

std::string Bytes(const std::vector<float>& floats)
{
    std::string out;
    for (float v : floats) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        // Shifting from the low byte up gives the same order on any host: 1.0f, which is
        // 0x3f800000, becomes 00 00 80 3f.
        for (int k = 0; k < 4; ++k)
            out += char((u >> (8 * k)) & 0xff);
    }
    return out;
}

// Needs at least 2 states, and at least one stay value once there is an emitting state, since the
// index is taken modulo the size of stay. A short list is reused in turn: 5 states with {0.6} give
// rows 1 to 3 with 0.6 on the diagonal and 0.4 to its right. The last row stays zero.
std::vector<std::vector<float>> LeftToRight(int nStates, const std::vector<float>& stay)
{
    std::vector<std::vector<float>> t(std::size_t(nStates), std::vector<float>(std::size_t(nStates), 0.0f));
    t[0][1] = 1.0f;
    for (int i = 1; i < nStates - 1; ++i) {
        const float p = stay[std::size_t(i - 1) % stay.size()];
        t[std::size_t(i)][std::size_t(i)] = p;
        t[std::size_t(i)][std::size_t(i) + 1] = 1.0f - p;
    }
    return t;
}

namespace {

// A symmetric positive definite matrix: L L^T + n/2 I with L random.
std::vector<std::vector<float>> randomSpd(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<std::vector<double>> l(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (auto& row : l)
        for (auto& v : row)
            v = u(rng);
    std::vector<std::vector<float>> p(static_cast<std::size_t>(n), std::vector<float>(static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // L L^T alone could be nearly singular; n/2 on the diagonal lifts every eigenvalue to
            // about n/2 or more, so the square roots in FullSizeModel get positive arguments.
            double s = i == j ? n * 0.5 : 0.0;
            for (int k = 0; k < n; ++k)
                s += l[std::size_t(i)][std::size_t(k)] * l[std::size_t(j)][std::size_t(k)];
            p[std::size_t(i)][std::size_t(j)] = float(s);
        }
    return p;
}

// Fills either inv or var, not both, and leaves the weight at 1 for RandomModel to replace.
MixSpec randomMix(std::mt19937& rng, int width, bool full)
{
    std::uniform_real_distribution<float> mean(-2.0f, 2.0f), var(0.3f, 2.0f);
    MixSpec mx;
    for (int i = 0; i < width; ++i)
        mx.mean.push_back(mean(rng));
    if (full)
        mx.inv = randomSpd(rng, width);
    else
        for (int i = 0; i < width; ++i)
            mx.var.push_back(var(rng));
    return mx;
}

} // namespace

ModelSpec RandomModel(std::mt19937& rng, const std::vector<int>& widths, int nMix, bool full, int nStates)
{
    ModelSpec m;
    m.nStates = nStates;
    m.widths = widths;
    m.full = full;
    std::uniform_real_distribution<float> u(0.2f, 1.0f), stay(0.3f, 0.8f);
    for (int i = 2; i < nStates; ++i) {
        StateSpec st;
        for (int w : widths) {
            StreamSpec s;
            std::vector<float> raw;
            float sum = 0.0f;
            for (int k = 0; k < nMix; ++k) {
                raw.push_back(u(rng));
                sum += raw.back();
            }
            for (int k = 0; k < nMix; ++k) {
                MixSpec mx = randomMix(rng, w, full);
                // Dividing by the sum makes the weights add up to 1: draws of 0.5, 1.0 and 0.5
                // become 0.25, 0.5 and 0.25. The draws start at 0.2, so the sum is not zero.
                mx.weight = raw[std::size_t(k)] / sum;
                s.mixes.push_back(mx);
            }
            st.streams.push_back(s);
        }
        // A single stream gets no weights, and ModelFloats then leaves that section out.
        if (widths.size() > 1)
            st.streamWeights.assign(widths.size(), 1.0f);
        m.states.push_back(st);
    }
    std::vector<float> stays;
    for (int i = 2; i < nStates; ++i)
        stays.push_back(stay(rng));
    m.trans = LeftToRight(nStates, stays);
    return m;
}

ModelSpec FullSizeModel(std::mt19937& rng)
{
    ModelSpec m = RandomModel(rng, {8, 8, 8, 3}, 7, true, 5);
    for (StateSpec& st : m.states)
        for (StreamSpec& s : st.streams)
            for (MixSpec& mx : s.mixes) {
                // Its GConst: n ln 2 pi - ln |P|, by a plain Cholesky.
                const std::size_t n = mx.inv.size();
                std::vector<std::vector<double>> l(n, std::vector<double>(n));
                double logDet = 0.0;
                for (std::size_t j = 0; j < n; ++j) {
                    double d = mx.inv[j][j];
                    for (std::size_t k = 0; k < j; ++k)
                        d -= l[j][k] * l[j][k];
                    l[j][j] = std::sqrt(d);
                    // ln |P| is twice the sum of the logs of the factor's diagonal. For a 1 x 1
                    // matrix holding 4 that is 1.386, and the constant becomes 1.838 - 1.386 =
                    // 0.452. The factor is built from the lower triangle while ModelFloats writes
                    // the upper one, so the matrix has to be symmetric.
                    logDet += 2.0 * std::log(l[j][j]);
                    for (std::size_t i = j + 1; i < n; ++i) {
                        double v = mx.inv[i][j];
                        for (std::size_t k = 0; k < j; ++k)
                            v -= l[i][k] * l[j][k];
                        l[i][j] = v / l[j][j];
                    }
                }
                mx.hasGConst = true;
                mx.gConst = float(double(n) * std::log(2.0 * M_PI) - logDet);
            }
    return m;
}

// The leading count comes from codes and the rows from p, and each row starts with its label; a
// row beyond the end of codes is labelled 'A'. Two codes with a 2 x 2 table give 1 + 2 * 3 = 7
// floats, or 28 bytes.
std::string BigramBytes(const std::vector<int>& codes, const std::vector<std::vector<float>>& p)
{
    std::vector<float> f{float(codes.size())};
    for (std::size_t r = 0; r < p.size(); ++r) {
        f.push_back(float(r < codes.size() ? codes[r] : 'A'));
        for (float v : p[r])
            f.push_back(v);
    }
    return Bytes(f);
}

} // namespace lipsynctest
