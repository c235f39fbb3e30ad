/*
 * Checks the fitting of the 19 FSRS weights to review histories, from the packing into arrays up
 * to the whole fit. _arrays lays the histories out in columns, _forward replays them for several
 * weight sets at once and sums the log loss, _loss_gradient gives the loss with its derivative,
 * and evaluate and optimize build on these. Expected values come from a card-by-card replay, from
 * closed formulas, or from a second, slower descent written here. A history is a list of pairs,
 * days since the previous review and grade, with -1 days for the first.
 */
#include "core/srs/fsrs_optimizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvane::fsrs_optimizer {
namespace {

using srs::ReviewSequence;

// The fixtures of tests/fixtures/fsrs/forward_reference.py, whose card-by-card replay gives the
// expected figures below.
const Sequences PAIR = {{{-1, 3}, {2, 3}}, {{-1, 1}, {0, 3}, {3, 4}}};
// Twelve of these reviews are scored, those that are not the first and come at least a day after
// the one before: 4, 3, 3 and 2 by history. The empty history is there to be carried along without
// adding anything.
const Sequences MIXED = {
    {{-1, 3}, {0, 1}, {2, 3}, {5, 1}, {1, 2}, {9, 4}},
    {{-1, 4}, {12, 3}, {30, 1}, {0, 1}, {0, 3}, {4, 2}},
    {{-1, 2}, {1, 2}, {3, 3}, {8, 3}},
    {{-1, 1}, {1, 1}, {1, 3}},
    {},
};
const srs::Weights OTHER = {0.5, 1.5, 4.0,  12.0, 6.5, 0.8, 1.2, 0.05, 1.8, 0.2,
                            1.3, 2.2, 0.08, 0.35, 1.9, 0.4, 2.5, 0.7,  0.3};

// One weight set per row, so row p of the result goes with loss(p). Pointers let the same set
// appear twice without copies in the list; they must not be null.
WeightSets sets(std::initializer_list<const srs::Weights*> ws) {
  WeightSets W(static_cast<Eigen::Index>(ws.size()), 19);
  Eigen::Index p = 0;
  for (const srs::Weights* w : ws) {
    for (Eigen::Index k = 0; k < 19; ++k) W(p, k) = (*w)[static_cast<size_t>(k)];
    ++p;
  }
  return W;
}

// ASSERT_EQ needs a function that returns void. It leaves on a length mismatch, before the loop
// could read past the shorter vector.
void expect_near_all(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-13) << i;
}

// Rows are review positions and columns are histories: G holds grades, T days and M which cells
// are real. The second history reads down as grades 1, 3, 4 and days 0, 0, 3, its -1 turned into
// 0. The empty history has a 3 in G, but its mask is false throughout, so M and not G decides
// whether a cell counts.
TEST(FsrsArrays, PacksOneColumnPerHistoryAndMarksEmptyOnes) {
  const Arrays a = _arrays({{{-1, 3}, {2, 3}}, {{-1, 1}, {0, 3}, {3, 4}}, {}});
  ASSERT_EQ(a.G.rows(), 3);
  ASSERT_EQ(a.G.cols(), 3);
  Eigen::Array<int64_t, 3, 3> g;
  g << 3, 1, 3, 3, 3, 0, 0, 4, 0;
  Eigen::Array<double, 3, 3> t;
  t << 0, 0, 0, 2, 0, 0, 0, 3, 0;
  Eigen::Array<bool, 3, 3> m;
  m << true, true, false, true, true, false, false, true, false;
  EXPECT_TRUE((a.G == g).all());
  EXPECT_TRUE((a.T == t).all());
  EXPECT_TRUE((a.M == m).all());
  EXPECT_THROW(_arrays({}), Error);
}

// The loss is a sum over scored reviews, not a mean. For PAIR with the default weights it is
// -ln(0.9334) - ln(0.6679), about 0.4726. Predictions run row by row, so for MIXED the second
// reviews of every history come before the third ones. An outcome is 0 for grade 1 and 1 for the
// other grades.
TEST(FsrsForward, MatchesTheCardByCardReplay) {
  const struct {
    const Sequences* seqs;
    double loss_default, loss_other;
    std::vector<double> preds, ys;
  } cases[] = {
      {&PAIR, 0.472577178911178, 0.43604534528407146, {0.9333767283136847, 0.6678906603422914}, {1, 1}},
      {&MIXED,
       8.238561549713523,
       8.972823260406722,
       {0.9208127211234881, 0.9135792720150044, 0.7948771480768196, 0.8787163510985131, 0.9366774322893529,
        0.8415081325515514, 0.7263377586137961, 0.9077717604217828, 0.8870054758522171, 0.9270167076902673,
        0.6785366223523421, 0.8750872338342155},
       {1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    const Arrays a = _arrays(*c.seqs);
    const ForwardResult f = _forward(sets({&srs::DEFAULT_WEIGHTS, &OTHER, &srs::DEFAULT_WEIGHTS}), a, true);
    ASSERT_EQ(f.loss.size(), 3);
    EXPECT_NEAR(f.loss(0), c.loss_default, 1e-12);
    EXPECT_NEAR(f.loss(1), c.loss_other, 1e-12);
    EXPECT_EQ(f.loss(2), f.loss(0));  // the same set twice gives the same loss
    // The expected predictions are those of the default weights, not of OTHER in the middle row.
    expect_near_all(f.preds, c.preds);
    EXPECT_EQ(f.ys, c.ys);
    // Exact equality: a set's loss must not depend on which other sets share the batch.
    EXPECT_EQ(_forward(sets({&OTHER}), a).loss(0), f.loss(1));
    EXPECT_TRUE(_forward(sets({&OTHER}), a).preds.empty());
  }
}

TEST(FsrsForward, SameDayReviewsScoreNothing) {
  const Arrays a = _arrays({{{-1, 3}, {0, 1}, {0, 4}}, {{-1, 2}, {0, 3}}});
  EXPECT_EQ(_forward(sets({&srs::DEFAULT_WEIGHTS, &OTHER}), a).loss.matrix(), Eigen::Vector2d::Zero());
  // With no scored review there is no prediction to return, so asking for them is an error, while
  // the loss alone is simply 0.
  EXPECT_THROW(_forward(sets({&srs::DEFAULT_WEIGHTS}), a, true), Error);
}

// After the first review the stability is the weight for its grade, so grade 3 takes OTHER[2] = 4
// and the chance of recall 7 days later is (1 + FACTOR * 7 / 4) ^ DECAY.
TEST(FsrsForward, FirstPredictionFollowsTheForgettingCurve) {
  for (int first : {1, 2, 3, 4}) {
    const ForwardResult f = _forward(sets({&OTHER}), _arrays({{{-1, first}, {7, 3}}}), true);
    const double s = OTHER[static_cast<size_t>(first - 1)];
    EXPECT_DOUBLE_EQ(f.preds.at(0), std::pow(1 + srs::FACTOR * 7 / s, srs::DECAY)) << first;
  }
}

// Many blocks of cards on several threads add up to the card-by-card figure, the same every time.
TEST(FsrsForward, ManyCardsGiveTheSameTotalsEveryRun) {
  Sequences many;
  for (int k = 0; k < 300; ++k)
    for (const auto& seq : MIXED) many.push_back(seq);
  const Arrays a = _arrays(many);
  const WeightSets W = sets({&srs::DEFAULT_WEIGHTS, &OTHER});
  const ForwardResult first = _forward(W, a, true);
  EXPECT_NEAR(first.loss(0), 300 * 8.238561549713523, 1e-8);
  EXPECT_NEAR(first.loss(1), 300 * 8.972823260406722, 1e-8);
  ASSERT_EQ(first.preds.size(), 300u * 12);
  // The last copy starts at 3 * 299 = 897 in that row, so entries 0 and 897 belong to the same
  // card in different copies.
  EXPECT_EQ(first.preds[0], first.preds[3 * 299]);  // row 1 holds three cards of every copy first
  for (int run = 0; run < 3; ++run) {
    const ForwardResult again = _forward(W, a, true);
    // Exact, not near: floating-point sums change with the order of addition, so the partial sums
    // of the threads have to be combined in a fixed order.
    EXPECT_EQ(again.loss(0), first.loss(0));
    EXPECT_EQ(again.loss(1), first.loss(1));
    EXPECT_EQ(again.preds, first.preds);
  }
}

// logloss is the summed loss divided by n, for PAIR 0.4726 / 2 = 0.2363. rmse compares mean
// prediction and recall rate per bin: the two PAIR predictions fall in different bins, both were
// recalled, so the gaps are 0.0666 and 0.3321, and the root of their mean square is 0.2395.
TEST(FsrsEvaluate, MeanLossAndBinnedCalibration) {
  const struct {
    const Sequences* seqs;
    const srs::Weights* w;
    double logloss, rmse;
    int64_t n;
  } cases[] = {
      {&PAIR, &srs::DEFAULT_WEIGHTS, 0.236288589455589, 0.23951542102552378, 2},
      {&PAIR, &OTHER, 0.21802267264203573, 0.2270579224178388, 2},
      {&MIXED, &srs::DEFAULT_WEIGHTS, 0.6865467958094603, 0.3408251062452223, 12},
      {&MIXED, &OTHER, 0.7477352717005602, 0.3333810886731822, 12},
  };
  for (const auto& c : cases) {
    const Evaluation e = evaluate(*c.seqs, *c.w);
    EXPECT_NEAR(e.logloss, c.logloss, 1e-13);
    EXPECT_NEAR(e.rmse, c.rmse, 1e-13);
    EXPECT_EQ(e.n, c.n);
  }
  // Both predictions in one bin: the gap between the mean prediction and the recall rate.
  const Evaluation one = evaluate({{{-1, 3}, {2, 3}}, {{-1, 3}, {2, 1}}}, srs::DEFAULT_WEIGHTS);
  // The histories are alike up to the scored review, so both predictions are 0.9334; one recall
  // out of two gives a rate of 0.5.
  EXPECT_NEAR(one.rmse, 0.9333767283136847 - 0.5, 1e-13);
  EXPECT_THROW(evaluate({{{-1, 3}, {0, 3}}}, srs::DEFAULT_WEIGHTS), Error);
}

// NaN compares false with everything, so a plain min and max could let it through; here it must
// become the lower bound. Infinities go to the nearest bound. Items past the nineteenth are
// dropped, but a shorter input keeps its length and is not filled up.
TEST(FsrsClip, ClampsIntoTheBoundsAndDropsExtraItems) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<double> lows = _clip(std::vector<double>(19, nan));
  ASSERT_EQ(lows.size(), 19u);
  for (size_t k = 0; k < 19; ++k) EXPECT_EQ(lows[k], BOUNDS[k].lo) << k;

  std::vector<double> x(srs::DEFAULT_WEIGHTS.begin(), srs::DEFAULT_WEIGHTS.end());
  x[0] = inf;
  x[1] = -inf;
  x[4] = 10.5;
  x[8] = -0.1;
  x.push_back(42);
  const std::vector<double> c = _clip(x);
  ASSERT_EQ(c.size(), 19u);
  EXPECT_EQ(c[0], 100);
  EXPECT_EQ(c[1], 0.01);
  EXPECT_EQ(c[4], 10);
  EXPECT_EQ(c[8], 0);
  EXPECT_EQ(c[2], srs::DEFAULT_WEIGHTS[2]);
  EXPECT_EQ(_clip(std::vector<double>{5, 5}).size(), 2u);
}

// `cards` histories of six reviews, five of them on later days; `missing` later reviews turned
// into same-day ones.
Sequences histories(int cards, int missing = 0) {
  // Days run from 1 to 11, never 0, so each card brings five scored reviews and 40 cards exactly
  // 200. Everything follows from the card and review numbers, without a random source. missing
  // must not exceed cards, since each card gives up one review, its last.
  Sequences out;
  for (int c = 0; c < cards; ++c) {
    ReviewSequence seq{{-1, 1 + c % 4}};
    for (int i = 0; i < 5; ++i) {
      const int t = 1 + (c * 7 + i * 3) % 11;
      const int g = (c + i) % 5 == 0 ? 1 : ((c * i) % 7 == 3 ? 2 : ((c + 2 * i) % 9 == 0 ? 4 : 3));
      seq.emplace_back(t, g);
    }
    out.push_back(seq);
  }
  for (int k = 0; k < missing; ++k) out[static_cast<size_t>(k)].back().first = 0;
  return out;
}

TEST(FsrsOptimize, RefusesFewerThanTheMinimumOfReviews) {
  try {
    // 40 * 5 - 1 = 199, one below the minimum.
    optimize(histories(40, 1));
    FAIL() << "199 reviews were accepted";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Pas assez de révisions\u00a0: 199 sur 200 nécessaires.");
  }
  EXPECT_THROW(optimize({}), Error);
}

TEST(FsrsOptimize, RunsEveryStepDeterministicallyWithinTheBounds) {
  const Sequences seqs = histories(40);
  std::vector<std::pair<int, int>> calls;
  const Result r = optimize(seqs, {}, [&](int done, int total) { calls.emplace_back(done, total); });
  // An assertion rather than an expectation, because the loop below indexes 160 entries.
  ASSERT_EQ(calls.size(), 160u);
  for (int k = 0; k < 160; ++k) EXPECT_EQ(calls[static_cast<size_t>(k)], std::make_pair(k + 1, 160));

  for (size_t k = 0; k < 19; ++k) {
    EXPECT_GE(r.weights[k], BOUNDS[k].lo) << k;
    EXPECT_LE(r.weights[k], BOUNDS[k].hi) << k;
    // Rounding again changes nothing, so the weights come back already rounded to four decimals,
    // and the bounds above hold after that rounding.
    EXPECT_EQ(srs::round_decimals(r.weights[k], 4), r.weights[k]) << k;
  }
  EXPECT_NE(r.weights, srs::DEFAULT_WEIGHTS);
  EXPECT_EQ(r.after.n, 200);
  EXPECT_LT(r.after.logloss, r.before.logloss);
  // No current weights: "before" is "default"; so it is for the defaults themselves.
  EXPECT_EQ(r.before.logloss, r.defaults.logloss);
  EXPECT_EQ(r.before.rmse, r.defaults.rmse);

  const Result again = optimize(seqs, srs::DEFAULT_WEIGHTS);
  EXPECT_EQ(again.weights, r.weights);
  EXPECT_EQ(again.after.logloss, r.after.logloss);
  EXPECT_EQ(again.before.logloss, r.defaults.logloss);

  const Result custom = optimize(seqs, OTHER);
  EXPECT_EQ(custom.weights, r.weights);  // the fit never starts from the current weights
  EXPECT_EQ(custom.before.logloss, evaluate(seqs, OTHER).logloss);
}

// Histories with lapses, same-day relearning, hard and easy grades and long gaps, drawn from a
// fixed generator so that every kink of the replay (floors, clamps, the lapse cap) is met.
Sequences varied_histories(int cards) {
  Sequences out;
  uint32_t state = 12345;
  auto next = [&](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  for (int c = 0; c < cards; ++c) {
    ReviewSequence seq{{-1, static_cast<int>(1 + next(4))}};
    const int length = 2 + static_cast<int>(next(10));
    for (int i = 0; i < length; ++i) {
      // Same-day reviews follow a lapse, about half the time; the other gaps are 1 to 6 days for
      // the first three reviews and 1 to 60 later.
      const bool same_day = seq.back().second == 1 && next(2) == 0;
      const int64_t t = same_day ? 0 : 1 + static_cast<int64_t>(next(i < 3 ? 6 : 60));
      const uint32_t roll = next(20);
      seq.emplace_back(t, roll < 5 ? 1 : (roll < 7 ? 2 : (roll < 18 ? 3 : 4)));
    }
    out.push_back(seq);
  }
  return out;
}

TEST(FsrsGradient, MatchesCentralDifferencesOfTheBatchedReplay) {
  const Sequences varied = varied_histories(300);
  // Very small and very large values side by side, so the derivative is also checked far from the
  // defaults.
  const srs::Weights extreme = {0.011, 100, 0.02, 99,   9.5, 3.9,  3.9, 0.74, 4.4, 0.79,
                                3.4,   4.9, 0.24, 0.89, 3.9, 0.01, 5.9, 1.9,  1.9};
  for (const Sequences* seqs : {&MIXED, &varied}) {
    const Arrays a = _arrays(*seqs);
    for (const srs::Weights* w : {&srs::DEFAULT_WEIGHTS, &OTHER, &extreme}) {
      const LossGradient lg = _loss_gradient(*w, a);
      const WeightSets one = sets({w});
      const double loss = _forward(one, a).loss(0);
      EXPECT_NEAR(lg.loss, loss, 1e-9 * std::max(1.0, std::abs(loss)));
      // Rows 0 to 18 raise one weight each and rows 19 to 37 lower the same one, so a single
      // replay gives both ends of all 19 differences.
      WeightSets W(38, 19);
      std::array<double, 19> h{};
      for (Eigen::Index i = 0; i < 19; ++i) {
        // The step grows with the weight, 1e-4 for a weight of 100, so it is not lost in rounding;
        // weights below 1 use 1e-6.
        h[static_cast<size_t>(i)] = 1e-6 * std::max(1.0, std::abs(one(0, i)));
        W.row(i) = one.row(0);
        W.row(19 + i) = one.row(0);
        W(i, i) += h[static_cast<size_t>(i)];
        W(19 + i, i) -= h[static_cast<size_t>(i)];
      }
      const Eigen::ArrayXd f = _forward(W, a).loss;
      for (Eigen::Index i = 0; i < 19; ++i) {
        const double fd = (f(i) - f(19 + i)) / (2.0 * h[static_cast<size_t>(i)]);
        EXPECT_NEAR(lg.grad[static_cast<size_t>(i)], fd, 1e-4 * std::max(1.0, std::abs(fd)))
            << "weight " << i << " of set "
            << (w == &OTHER ? "other" : (w == &extreme ? "extreme" : "default"));
      }
    }
  }
  EXPECT_THROW(_loss_gradient(std::vector<double>(18, 1.0), _arrays(MIXED)), Error);
}

// The descent as first written: the gradient from central differences of 39 weight sets replayed
// in one batch. The fit must land on the same rounded weights.
srs::Weights fit_by_differences(const Sequences& seqs) {
  const Arrays a = _arrays(seqs);
  // Counts the scored reviews: row 0 holds the first reviews, and T is 0 for those on the same
  // day.
  double n = 0;
  for (Eigen::Index i = 1; i < a.M.rows(); ++i)
    for (Eigen::Index j = 0; j < a.M.cols(); ++j) n += a.M(i, j) && a.T(i, j) > 0 ? 1 : 0;
  Eigen::ArrayXd wd(19), span(19);
  for (Eigen::Index i = 0; i < 19; ++i) {
    wd(i) = srs::DEFAULT_WEIGHTS[static_cast<size_t>(i)];
    span(i) = BOUNDS[static_cast<size_t>(i)].hi - BOUNDS[static_cast<size_t>(i)].lo;
  }
  // The mean loss plus a pull toward the default weights. Each distance is divided by the width of
  // that weight's range, so wide and narrow ranges count alike, and the division by n makes the
  // pull fade as the log grows.
  auto objective = [&](const WeightSets& W) {
    const Eigen::ArrayXd loss = _forward(W, a).loss;
    Eigen::ArrayXd out(W.rows());
    for (Eigen::Index p = 0; p < W.rows(); ++p)
      out(p) = loss(p) / n + PENALTY / n * ((W.row(p).transpose() - wd) / span).square().sum();
    return out;
  };
  Eigen::ArrayXd x = wd, m1 = Eigen::ArrayXd::Zero(19), m2 = Eigen::ArrayXd::Zero(19);
  Eigen::ArrayXd best_x = x;
  double best_f = objective(WeightSets(x.transpose()))(0);
  // Row 0 is the current point, rows 1 to 19 raise one weight each and rows 20 to 38 lower it.
  WeightSets W(39, 19);
  for (int step = 0; step < STEPS; ++step) {
    const Eigen::ArrayXd h = 1e-4 * x.abs().max(1.0);
    for (Eigen::Index r = 0; r < 39; ++r) W.row(r) = x.transpose();
    for (Eigen::Index i = 0; i < 19; ++i) {
      W(1 + i, i) += h(i);
      W(20 + i, i) -= h(i);
    }
    const Eigen::ArrayXd f = objective(W);
    // f(0) belongs to x before this step moves it, so the point left by the last step is not
    // compared here and is tested after the loop.
    if (f(0) < best_f) {
      best_f = f(0);
      best_x = x;
    }
    const Eigen::ArrayXd grad = (f.segment(1, 19) - f.segment(20, 19)) / (2.0 * h);
    m1 = 0.9 * m1 + 0.1 * grad;
    m2 = 0.999 * m2 + 0.001 * grad.square();
    // Both averages start at zero and are scaled up to make up for it. At step 0, m1 is 0.1 * grad
    // and is divided by 1 - 0.9, which gives back the gradient; the first move is then about lr in
    // each weight, whatever the gradient's size.
    const Eigen::ArrayXd mh = m1 / (1.0 - std::pow(0.9, step + 1));
    const Eigen::ArrayXd vh = m2 / (1.0 - std::pow(0.999, step + 1));
    // A half cosine: LR_START at step 0, the middle of the two rates at STEPS / 2, and close to
    // LR_END at the last step.
    const double lr = LR_END + 0.5 * (LR_START - LR_END) * (1.0 + std::cos(M_PI * step / STEPS));
    const Eigen::ArrayXd moved = x - lr * mh / (vh.sqrt() + 1e-8);
    const std::vector<double> c = _clip(std::span<const double>(moved.data(), 19));
    for (Eigen::Index i = 0; i < 19; ++i) x(i) = c[static_cast<size_t>(i)];
  }
  if (objective(WeightSets(x.transpose()))(0) < best_f) best_x = x;
  srs::Weights out{};
  // Clipped before rounding, so the result is given on the same four-decimal grid as the weights
  // of optimize.
  const std::vector<double> c = _clip(std::span<const double>(best_x.data(), 19));
  for (size_t i = 0; i < 19; ++i) out[i] = srs::round_decimals(c[i], 4);
  return out;
}

// On a smooth log both descents take the same path, to the fourth decimal. Where many cards sit on
// a clamp, a difference in the last bits of a gradient can move Adam's path near a bound, and a
// small log leaves some weights free along a flat valley: the fit is then as good, not the same.
TEST(FsrsOptimize, FitsAsTheDescentByCentralDifferencesFits) {
  const Sequences smooth = histories(40);
  const srs::Weights want = fit_by_differences(smooth);
  const Result r = optimize(smooth);
  // One unit of the fourth decimal, with a little room because such decimals are not exact in
  // binary.
  for (size_t i = 0; i < 19; ++i) EXPECT_NEAR(r.weights[i], want[i], 1.0001e-4) << "weight " << i;

  const Sequences kinked = varied_histories(60);
  const double want_loss = evaluate(kinked, fit_by_differences(kinked)).logloss;
  const Result k = optimize(kinked);
  // Here the losses are compared, within 0.1 %, and not the weights.
  EXPECT_NEAR(k.after.logloss, want_loss, 1e-3 * want_loss);
  EXPECT_LT(k.after.logloss, k.defaults.logloss);
}

TEST(FsrsOptimize, StopsAtTheNextStepWhenAskedTo) {
  int steps = 0;
  // The stop question turns true once the third step has been reported; a count of 3 at the end
  // shows that no fourth step was reported before the exception.
  EXPECT_THROW(optimize(
                   histories(40), {}, [&](int, int) { ++steps; }, [&] { return steps == 3; }),
               Interrupted);
  EXPECT_EQ(steps, 3);
}

}  // namespace
}  // namespace korvane::fsrs_optimizer
