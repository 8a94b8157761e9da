// Writes recogniser models, bigrams and data in memory for the tests: the
// float-token format (little-endian 32-bit floats, symbols as codes) built
// from a plain description, and random models of any small shape or of the
// compiled-in shape (5 states, streams 8/8/8/3, 7 full-covariance mixtures).
#pragma once

#include <random>
#include <string>
#include <vector>

namespace lipsynctest {

struct MixSpec
{
    float weight = 1.0f;
    std::vector<float> mean;
    std::vector<float> var;                 // diagonal covariance
    std::vector<std::vector<float>> inv;    // full: the inverse covariance
    bool hasGConst = false;
    float gConst = 0.0f;
};

struct StreamSpec
{
    std::vector<MixSpec> mixes;
};

struct StateSpec
{
    std::vector<StreamSpec> streams;
    std::vector<float> streamWeights;       // empty: not written
};

struct ModelSpec
{
    int nStates = 5;
    std::vector<int> widths{1};
    bool full = false;
    bool sampleKind = true;                 // MFCC_E_D_A (code 500)
    std::vector<StateSpec> states;          // states 2 ... N - 1
    std::vector<std::vector<float>> trans;  // N x N probabilities
};

// The float tokens of a model.
std::vector<float> ModelFloats(const ModelSpec& m);
std::string Bytes(const std::vector<float>& floats);

// A left-to-right model without skips: entry to state 2, each emitting
// state to itself (stay) and to the next.
std::vector<std::vector<float>> LeftToRight(int nStates, const std::vector<float>& stay);

// Random model: means in [-2, 2], variances in [0.3, 2] (or a random
// symmetric positive definite inverse covariance), mixtures' weights
// adding up to 1, GConst left for the reader to compute.
ModelSpec RandomModel(std::mt19937& rng, const std::vector<int>& widths, int nMix, bool full, int nStates = 5);
// The compiled-in shape, every GConst given.
ModelSpec FullSizeModel(std::mt19937& rng);

// A bigram: label codes (character codes, -1 ENTER, -2 EXIT) and the rows.
std::string BigramBytes(const std::vector<int>& codes, const std::vector<std::vector<float>>& p);

} // namespace lipsynctest
