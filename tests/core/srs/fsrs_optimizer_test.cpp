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
const Sequences MIXED = {
    {{-1, 3}, {0, 1}, {2, 3}, {5, 1}, {1, 2}, {9, 4}},
    {{-1, 4}, {12, 3}, {30, 1}, {0, 1}, {0, 3}, {4, 2}},
    {{-1, 2}, {1, 2}, {3, 3}, {8, 3}},
    {{-1, 1}, {1, 1}, {1, 3}},
    {},
};
const srs::Weights OTHER = {0.5, 1.5, 4.0,  12.0, 6.5, 0.8, 1.2, 0.05, 1.8, 0.2,
                            1.3, 2.2, 0.08, 0.35, 1.9, 0.4, 2.5, 0.7,  0.3};

WeightSets sets(std::initializer_list<const srs::Weights*> ws) {
  WeightSets W(static_cast<Eigen::Index>(ws.size()), 19);
  Eigen::Index p = 0;
  for (const srs::Weights* w : ws) {
    for (Eigen::Index k = 0; k < 19; ++k) W(p, k) = (*w)[static_cast<size_t>(k)];
    ++p;
  }
  return W;
}

void expect_near_all(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-13) << i;
}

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
    expect_near_all(f.preds, c.preds);
    EXPECT_EQ(f.ys, c.ys);
    EXPECT_EQ(_forward(sets({&OTHER}), a).loss(0), f.loss(1));
    EXPECT_TRUE(_forward(sets({&OTHER}), a).preds.empty());
  }
}

TEST(FsrsForward, SameDayReviewsScoreNothing) {
  const Arrays a = _arrays({{{-1, 3}, {0, 1}, {0, 4}}, {{-1, 2}, {0, 3}}});
  EXPECT_EQ(_forward(sets({&srs::DEFAULT_WEIGHTS, &OTHER}), a).loss.matrix(), Eigen::Vector2d::Zero());
  EXPECT_THROW(_forward(sets({&srs::DEFAULT_WEIGHTS}), a, true), Error);
}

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
  EXPECT_EQ(first.preds[0], first.preds[3 * 299]);  // row 1 holds three cards of every copy first
  for (int run = 0; run < 3; ++run) {
    const ForwardResult again = _forward(W, a, true);
    EXPECT_EQ(again.loss(0), first.loss(0));
    EXPECT_EQ(again.loss(1), first.loss(1));
    EXPECT_EQ(again.preds, first.preds);
  }
}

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
  EXPECT_NEAR(one.rmse, 0.9333767283136847 - 0.5, 1e-13);
  EXPECT_THROW(evaluate({{{-1, 3}, {0, 3}}}, srs::DEFAULT_WEIGHTS), Error);
}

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
    optimize(histories(40, 1));
    FAIL() << "199 reviews were accepted";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Pas assez de révisions : 199 sur 200 nécessaires.");
  }
  EXPECT_THROW(optimize({}), Error);
}

TEST(FsrsOptimize, RunsEveryStepDeterministicallyWithinTheBounds) {
  const Sequences seqs = histories(40);
  std::vector<std::pair<int, int>> calls;
  const Result r = optimize(seqs, {}, [&](int done, int total) { calls.emplace_back(done, total); });
  ASSERT_EQ(calls.size(), 160u);
  for (int k = 0; k < 160; ++k) EXPECT_EQ(calls[static_cast<size_t>(k)], std::make_pair(k + 1, 160));

  for (size_t k = 0; k < 19; ++k) {
    EXPECT_GE(r.weights[k], BOUNDS[k].lo) << k;
    EXPECT_LE(r.weights[k], BOUNDS[k].hi) << k;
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

TEST(FsrsOptimize, StopsAtTheNextStepWhenAskedTo) {
  int steps = 0;
  EXPECT_THROW(optimize(
                   histories(40), {}, [&](int, int) { ++steps; }, [&] { return steps == 3; }),
               Interrupted);
  EXPECT_EQ(steps, 3);
}

}  // namespace
}  // namespace korvane::fsrs_optimizer
