#pragma once

// Fits the 19 FSRS-5 weights to the student's own review history and measures how well a weight
// set predicts it. Every card followed since its first review is replayed; Adam descends the mean
// log loss plus a light pull towards the default weights. The gradient of each step comes from one
// replay carrying derivatives, where central differences would need 38 more replays for the same
// descent (to 1e-4 on the fitted weights). No randomness: the same histories always give the same
// weights.
//
// Only calculation: no file, no card, no setting is touched. `optimize` runs on a worker thread.

#include <Eigen/Core>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/error.h"
#include "core/srs/srs.h"

namespace korvane::fsrs_optimizer {

inline constexpr int64_t MIN_REVIEWS = 200;  // fewest evaluable reviews `optimize` accepts
inline constexpr int STEPS = 160;
inline constexpr double LR_START = 0.04;
inline constexpr double LR_END = 0.004;
inline constexpr double PENALTY = 20.0;  // pull towards the defaults, divided by the review count

struct Bound {
  double lo;
  double hi;
};
inline constexpr std::array<Bound, srs::WEIGHT_COUNT> BOUNDS = {{{0.01, 100},
                                                                 {0.01, 100},
                                                                 {0.01, 100},
                                                                 {0.01, 100},
                                                                 {1, 10},
                                                                 {0.001, 4},
                                                                 {0.001, 4},
                                                                 {0.001, 0.75},
                                                                 {0, 4.5},
                                                                 {0, 0.8},
                                                                 {0.001, 3.5},
                                                                 {0.001, 5},
                                                                 {0.001, 0.25},
                                                                 {0.001, 0.9},
                                                                 {0, 4},
                                                                 {0, 1},
                                                                 {1, 6},
                                                                 {0, 2},
                                                                 {0, 2}}};

using Sequences = std::vector<srs::ReviewSequence>;

// The histories packed row by row: row i is every card's i-th review, column j the j-th history.
struct Arrays {
  Eigen::Array<int64_t, Eigen::Dynamic, Eigen::Dynamic> G;  // grade; 0 past the end (3 in row 0)
  Eigen::ArrayXXd T;                                        // elapsed days, floored at 0
  Eigen::Array<bool, Eigen::Dynamic, Eigen::Dynamic> M;     // whether the review exists
};
// Throws Error for an empty list.
Arrays _arrays(const Sequences& seqs);

// Weight sets, one per row of 19 weights.
using WeightSets = Eigen::Array<double, Eigen::Dynamic, Eigen::Dynamic>;

struct ForwardResult {
  Eigen::ArrayXd loss;        // total log loss of each weight set
  std::vector<double> preds;  // collect only: recall predicted by set 0 at each evaluable review
  std::vector<double> ys;     // collect only: 1.0 recalled, 0.0 forgotten
};
// Replays every history under every set. With collect, predictions come row by row, then card by
// card within a row; throws Error when there is no evaluable review to collect. Two calls on the
// same input give identical results, however many threads share the cards.
ForwardResult _forward(const WeightSets& W, const Arrays& arrays, bool collect = false);

// The total log loss of one weight set and its exact gradient with respect to the 19 weights,
// from one replay that carries each card's derivatives along with its state. The loss is the one
// `_forward` gives, to rounding. Two calls on the same input give identical results, however many
// threads share the cards. Throws Error for a set that is not 19 weights.
struct LossGradient {
  double loss = 0;
  std::array<double, srs::WEIGHT_COUNT> grad{};
};
LossGradient _loss_gradient(std::span<const double> weights, const Arrays& arrays);

// Clamps each weight into its bound (NaN to the lower bound); at most 19 items come back.
std::vector<double> _clip(std::span<const double> x);

struct Evaluation {
  double logloss = 0;  // mean log loss per evaluable review
  double rmse = 0;     // calibration error over 20 probability bins
  int64_t n = 0;       // evaluable reviews
};
// Throws Error for empty histories, histories without an evaluable review or a set that is not
// 19 weights.
Evaluation evaluate(const Sequences& seqs, std::span<const double> weights);

struct Result {
  srs::Weights weights{};  // fitted, inside BOUNDS, rounded to 4 decimals
  Evaluation before;       // the current weights (the defaults when there are none)
  Evaluation after;        // the fitted weights
  Evaluation defaults;     // DEFAULT_WEIGHTS
};

// The program is quitting while a fit runs: it stops at the next step.
class Interrupted : public Error {
 public:
  Interrupted() : Error("Optimisation interrompue.") {}
};

using ProgressFn = std::function<void(int done, int total)>;
using StopFn = std::function<bool()>;
// Always all STEPS steps, progress called after each. Throws Error "Pas assez de révisions : n sur
// 200 nécessaires." below MIN_REVIEWS evaluable reviews, and Interrupted when stop turns true.
Result optimize(const Sequences& seqs, std::span<const double> current = {}, const ProgressFn& progress = {},
                const StopFn& stop = {});

}  // namespace korvane::fsrs_optimizer
