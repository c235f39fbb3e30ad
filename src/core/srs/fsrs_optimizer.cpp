#include "core/srs/fsrs_optimizer.h"

#include "core/threads/in_parallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace korvane::fsrs_optimizer {

namespace {

using Index = Eigen::Index;
constexpr size_t K = srs::WEIGHT_COUNT;
constexpr double BIG = std::numeric_limits<double>::max();

// Cards are replayed in fixed blocks of columns, a block at a time per thread; every block keeps
// its own row sums, which are then added block after block, so the number of threads never
// changes a bit of the result.
constexpr Index BLOCK = 256;
// Weight sets are handled in multiples of this many rows: the widest packet of doubles.
constexpr Index PAD = 8;

// min(max(x, lo), hi), a NaN staying NaN as the array formulas propagate it.
template <class X>
void clamp_into(Eigen::ArrayXd& out, const X& x, double lo, double hi) {
  out = x;
  out = out.isNaN().select(out, out.max(lo).min(hi));
}

// The weights of every set as columns of P values, and what follows from them alone.
struct Spread {
  Eigen::ArrayXd w6, w7, one_minus_w7, neg_w9, w10, w11, neg_w12, w13, w14, w15, w16, e8, d_easy;
  std::array<Eigen::ArrayXd, 5> same_day;  // by grade: e^(w17 (g - 3 + w18))
  std::array<Eigen::ArrayXd, 5> d0_exp;    // by first grade: e^(w5 (g - 1))
};

Spread make_spread(const WeightSets& W) {
  Spread s;
  s.w6 = W.col(6);
  s.w7 = W.col(7);
  s.one_minus_w7 = 1.0 - s.w7;
  s.neg_w9 = -W.col(9);
  s.w10 = W.col(10);
  s.w11 = W.col(11);
  s.neg_w12 = -W.col(12);
  s.w13 = W.col(13);
  s.w14 = W.col(14);
  s.w15 = W.col(15);
  s.w16 = W.col(16);
  s.e8 = W.col(8).exp();
  // The initial difficulty of a first "easy", once per set.
  clamp_into(s.d_easy, W.col(4) - (3.0 * W.col(5)).exp() + 1.0, 1.0, 10.0);
  for (int g = 1; g <= 4; ++g) {
    s.same_day[g] = (W.col(17) * (static_cast<double>(g) - 3.0 + W.col(18))).exp();
    s.d0_exp[g] = (W.col(5) * static_cast<double>(g - 1)).exp();
  }
  return s;
}

// Working columns of one thread, P values each.
struct Scratch {
  Eigen::ArrayXXd s, d;
  Eigen::ArrayXd r, s_new, d_new, p;
};

// What one block of cards leaves for the final sums.
struct BlockOut {
  std::vector<Eigen::ArrayXd> row_sums;        // per row i >= 1: sum of ln q over the block's evaluable cards
  std::vector<std::vector<double>> preds, ys;  // collect: per row, in card order
};

struct Job {
  const WeightSets& W;
  const Arrays& A;
  const std::vector<Index>& lengths;
  bool collect;
  Index P;
};

// Replays the cards of block b. Each card has one grade and one elapsed time per review, shared by
// every weight set, so a card's column of P sets computes only the branch its review takes: the
// same values, cell by cell, as computing all three and selecting.
void run_block(const Job& job, const Spread& sp, Index b, Scratch& x, BlockOut& out) {
  const Index N = job.A.G.cols();
  const Index c0 = b * BLOCK;
  const Index w = std::min(BLOCK, N - c0);
  const Index P = job.P;
  Index rows = 1;
  for (Index c = 0; c < w; ++c) rows = std::max(rows, job.lengths[static_cast<size_t>(c0 + c)]);
  out.row_sums.assign(static_cast<size_t>(rows), Eigen::ArrayXd::Zero(P));
  if (job.collect) {
    out.preds.assign(static_cast<size_t>(rows), {});
    out.ys.assign(static_cast<size_t>(rows), {});
  }

  // Start: the first grade's stability and difficulty.
  x.s.resize(P, w);
  x.d.resize(P, w);
  for (Index c = 0; c < w; ++c) {
    const int64_t g0 = job.A.G(0, c0 + c);
    x.s.col(c) = job.W.col(static_cast<Index>(g0 - 1)).max(srs::S_MIN);
    clamp_into(x.d_new, job.W.col(4) - sp.d0_exp[g0] + 1.0, 1.0, 10.0);
    x.d.col(c) = x.d_new;
  }

  for (Index i = 1; i < rows; ++i) {
    Eigen::ArrayXd& sum = out.row_sums[static_cast<size_t>(i)];
    for (Index c = 0; c < w; ++c) {
      const Index j = c0 + c;
      if (!job.A.M(i, j)) continue;  // the card's history has ended: its state stays
      const double t = job.A.T(i, j);
      const int64_t gi = job.A.G(i, j);
      const double g = static_cast<double>(gi);
      auto s = x.s.col(c);
      auto d = x.d.col(c);
      if (t == 0) {
        x.s_new = s * sp.same_day[gi];
      } else {
        x.r = (1.0 + srs::FACTOR * t / s).pow(srs::DECAY);
        // Scoring, on the state before this review: ln p for a recall, ln(1 - p) for a lapse.
        clamp_into(x.p, x.r, 1e-6, 0.999999);
        if (gi > 1) {
          sum += x.p.log();
        } else {
          sum += (1.0 - x.p).log();
        }
        if (job.collect) {
          out.preds[i].push_back(x.p(0));
          out.ys[i].push_back(gi > 1 ? 1.0 : 0.0);
        }
        if (gi == 1) {
          x.s_new = sp.w11 * d.pow(sp.neg_w12) * ((s + 1.0).pow(sp.w13) - 1.0) * (sp.w14 * (1.0 - x.r)).exp();
          x.s_new = x.s_new.min(s);
        } else {
          x.s_new = sp.e8 * (11.0 - d) * s.pow(sp.neg_w9) * ((sp.w10 * (1.0 - x.r)).exp() - 1.0);
          if (gi == 2) x.s_new *= sp.w15;
          if (gi == 4) x.s_new *= sp.w16;
          x.s_new = s * (1.0 + x.s_new);
        }
      }
      clamp_into(x.d_new, sp.w7 * sp.d_easy + sp.one_minus_w7 * (d - sp.w6 * (g - 3.0) * (10.0 - d) / 9.0),
                 1.0, 10.0);
      s = x.s_new.isNaN().select(srs::S_MIN, x.s_new.max(-BIG).min(BIG)).max(srs::S_MIN);
      d = x.d_new;
    }
  }
}

// Runs every block, shared out over threads once there is enough to share.
void run_blocks(const Job& job, const Spread& sp, std::vector<BlockOut>& outs) {
  const size_t work = static_cast<size_t>(job.A.M.count()) * static_cast<size_t>(job.P);
  in_parallel(outs.size(), work, [&](size_t b) {
    Scratch x;
    run_block(job, sp, static_cast<Index>(b), x, outs[b]);
  });
}

int64_t evaluable_reviews(const Arrays& A) {
  int64_t n = 0;
  for (Index i = 1; i < A.M.rows(); ++i)
    for (Index j = 0; j < A.M.cols(); ++j)
      if (A.M(i, j) && A.T(i, j) > 0) ++n;
  return n;
}

WeightSets one_set(std::span<const double> w) {
  if (w.size() != K) throw Error("Il faut exactement 19 paramètres FSRS.");
  WeightSets W(1, static_cast<Index>(K));
  for (size_t k = 0; k < K; ++k) W(0, static_cast<Index>(k)) = w[k];
  return W;
}

Evaluation evaluate_packed(const Arrays& A, std::span<const double> weights) {
  const ForwardResult f = _forward(one_set(weights), A, true);
  const size_t n = f.ys.size();
  std::array<double, 20> sum_p{}, sum_y{};
  std::array<int64_t, 20> count{};
  for (size_t k = 0; k < n; ++k) {
    const size_t bin = std::min<size_t>(static_cast<size_t>(20.0 * f.preds[k]), 19);
    sum_p[bin] += f.preds[k];
    sum_y[bin] += f.ys[k];
    ++count[bin];
  }
  double err = 0, cnt = 0;
  for (size_t b = 0; b < 20; ++b) {
    if (count[b] == 0) continue;
    const double kb = static_cast<double>(count[b]);
    const double gap = sum_p[b] / kb - sum_y[b] / kb;
    err += kb * gap * gap;
    cnt += kb;
  }
  Evaluation e;
  e.logloss = f.loss(0) / std::max(1.0, static_cast<double>(n));
  e.rmse = cnt == 0 ? 0.0 : std::sqrt(err / cnt);
  e.n = static_cast<int64_t>(n);
  return e;
}

// Derivatives of a card's stability or difficulty with respect to the 19 weights, padded to a
// whole number of packets.
using Tangent = Eigen::Array<double, 20, 1>;

// What one weight set fixes before any card is replayed, with the derivatives of its parts.
struct Fixed {
  std::array<double, K> w{};
  double e8 = 0, d_easy = 0;
  Tangent d_easy_t = Tangent::Zero();
  std::array<double, 5> same_day{};   // by grade: e^(w17 (g - 3 + w18))
  std::array<Tangent, 5> same_day_t;  // and its derivative
};

Fixed make_fixed(std::span<const double> weights) {
  if (weights.size() != K) throw Error("Il faut exactement 19 paramètres FSRS.");
  Fixed f;
  std::copy(weights.begin(), weights.end(), f.w.begin());
  const auto& w = f.w;
  f.e8 = std::exp(w[8]);
  const double e35 = std::exp(3.0 * w[5]);
  const double raw = w[4] - e35 + 1.0;
  f.d_easy = std::clamp(raw, 1.0, 10.0);
  if (raw > 1.0 && raw < 10.0) {
    f.d_easy_t(4) = 1.0;
    f.d_easy_t(5) = -3.0 * e35;
  }
  for (int g = 1; g <= 4; ++g) {
    const double a = static_cast<double>(g) - 3.0 + w[18];
    const double e = std::exp(w[17] * a);
    f.same_day[static_cast<size_t>(g)] = e;
    Tangent t = Tangent::Zero();
    t(17) = e * a;
    t(18) = e * w[17];
    f.same_day_t[static_cast<size_t>(g)] = t;
  }
  return f;
}

struct CardsGradient {
  double loss = 0;  // sum of ln q over the evaluable reviews: the loss is its opposite
  Tangent grad = Tangent::Zero();
};

// Replays the cards [c0, c1) one after another, each with its derivatives: the same equations as
// `run_block`, differentiated where they are smooth; a clamp or floor that holds gives nothing.
CardsGradient replay_with_derivatives(const Fixed& f, const Arrays& A, Index c0, Index c1) {
  const auto& w = f.w;
  const Index L = A.G.rows();
  CardsGradient out;
  for (Index j = c0; j < c1; ++j) {
    const int64_t g0 = A.G(0, j);
    double s = w[static_cast<size_t>(g0 - 1)];
    Tangent S = Tangent::Zero();
    if (s > srs::S_MIN)
      S(g0 - 1) = 1.0;
    else
      s = srs::S_MIN;
    const double e0 = std::exp(w[5] * static_cast<double>(g0 - 1));
    const double d_raw = w[4] - e0 + 1.0;
    double d = std::clamp(d_raw, 1.0, 10.0);
    Tangent D = Tangent::Zero();
    if (d_raw > 1.0 && d_raw < 10.0) {
      D(4) = 1.0;
      D(5) = -e0 * static_cast<double>(g0 - 1);
    }
    for (Index i = 1; i < L && A.M(i, j); ++i) {
      const double t = A.T(i, j);
      const int64_t gi = A.G(i, j);
      const double g = static_cast<double>(gi);
      double s_new;
      Tangent S_new;
      if (t == 0) {
        const double e = f.same_day[static_cast<size_t>(gi)];
        s_new = s * e;
        S_new = S * e + s * f.same_day_t[static_cast<size_t>(gi)];
      } else {
        const double base = 1.0 + srs::FACTOR * t / s;
        const double r = std::pow(base, srs::DECAY);
        // dr/ds = -0.5 base^-1.5 (-FACTOR t / s^2)
        const double dr_ds = 0.5 * r / base * srs::FACTOR * t / (s * s);
        const double p = std::clamp(r, 1e-6, 0.999999);
        const bool free = r > 1e-6 && r < 0.999999;
        if (gi > 1) {
          out.loss += std::log(p);
          if (free) out.grad += S * (dr_ds / p);
        } else {
          out.loss += std::log(1.0 - p);
          if (free) out.grad -= S * (dr_ds / (1.0 - p));
        }
        if (gi == 1) {
          const double ld = std::log(d), l1 = std::log(s + 1.0);
          const double a = std::exp(-w[12] * ld), b = std::exp(w[13] * l1), c = std::exp(w[14] * (1.0 - r));
          const double s_for = w[11] * a * (b - 1.0) * c;
          if (s_for < s) {
            s_new = s_for;
            const double k_s = w[11] * a * c * b * w[13] / (s + 1.0) - s_for * w[14] * dr_ds;
            S_new = S * k_s + D * (s_for * -w[12] / d);
            S_new(11) += a * (b - 1.0) * c;
            S_new(12) -= s_for * ld;
            S_new(13) += w[11] * a * c * b * l1;
            S_new(14) += s_for * (1.0 - r);
          } else {
            s_new = s;
            S_new = S;
          }
        } else {
          const double ls = std::log(s);
          const double z = std::exp(-w[9] * ls), ve = std::exp(w[10] * (1.0 - r)), v = ve - 1.0;
          const double h = gi == 2 ? w[15] : (gi == 4 ? w[16] : 1.0);
          const double y = 11.0 - d;
          const double xzvh = f.e8 * z * v * h;
          const double q = xzvh * y;
          // q's derivative, times s, added to the derivative of s (1 + q).
          const double k_s = 1.0 + q + s * (q * -w[9] / s - f.e8 * y * z * h * ve * w[10] * dr_ds);
          S_new = S * k_s - D * (s * xzvh);
          S_new(8) += s * q;
          S_new(9) -= s * q * ls;
          S_new(10) += s * f.e8 * y * z * h * ve * (1.0 - r);
          if (gi == 2) S_new(15) += s * f.e8 * y * z * v;
          if (gi == 4) S_new(16) += s * f.e8 * y * z * v;
          s_new = s * (1.0 + q);
        }
      }
      const double d2 = d - w[6] * (g - 3.0) * (10.0 - d) / 9.0;
      const double d_new = w[7] * f.d_easy + (1.0 - w[7]) * d2;
      if (d_new > 1.0 && d_new < 10.0) {
        Tangent D2 = D * (1.0 + w[6] * (g - 3.0) / 9.0);
        D2(6) -= (g - 3.0) * (10.0 - d) / 9.0;
        D = D2 * (1.0 - w[7]) + f.d_easy_t * w[7];
        D(7) += f.d_easy - d2;
        d = d_new;
      } else {
        D.setZero();
        d = std::isnan(d_new) ? d_new : std::clamp(d_new, 1.0, 10.0);
      }
      if (std::isnan(s_new) || !(s_new > srs::S_MIN) || s_new > BIG) {
        s = std::isnan(s_new) ? srs::S_MIN : std::clamp(s_new, srs::S_MIN, BIG);
        S.setZero();
      } else {
        s = s_new;
        S = S_new;
      }
    }
  }
  return out;
}

}  // namespace

Arrays _arrays(const Sequences& seqs) {
  if (seqs.empty()) throw Error("Aucune séquence de révisions à analyser.");
  size_t L = 0;
  for (const auto& seq : seqs) L = std::max(L, seq.size());
  const Index rows = static_cast<Index>(L), cols = static_cast<Index>(seqs.size());
  Arrays A;
  A.G.setZero(rows, cols);
  A.T.setZero(rows, cols);
  A.M.setConstant(rows, cols, false);
  for (Index j = 0; j < cols; ++j) {
    const auto& seq = seqs[static_cast<size_t>(j)];
    for (Index i = 0; i < static_cast<Index>(seq.size()); ++i) {
      const auto [t, g] = seq[static_cast<size_t>(i)];
      // The grade picks the first stability among the weights: nothing else may reach it.
      if (g < 1 || g > 4) throw Error("Note de révision invalide\u00a0: " + std::to_string(g));
      A.G(i, j) = g;
      A.T(i, j) = std::max<double>(0.0, static_cast<double>(t));
      A.M(i, j) = true;
    }
    if (rows > 0 && !A.M(0, j)) A.G(0, j) = 3;
  }
  return A;
}

ForwardResult _forward(const WeightSets& W, const Arrays& A, bool collect) {
  const Index P = W.rows(), N = A.G.cols(), L = A.G.rows();
  std::vector<Index> lengths(static_cast<size_t>(N), 0);
  for (Index j = 0; j < N; ++j) {
    Index len = 0;
    while (len < L && A.M(len, j)) ++len;
    lengths[static_cast<size_t>(j)] = len;
  }
  // The vectorised exponentials and powers can differ from their scalar forms in the last bit,
  // and a column's leftover rows would take the scalar forms: the sets are padded with copies of
  // the first to a whole number of packets, so that every set is computed the same way.
  const Index padded = (P + PAD - 1) / PAD * PAD;
  WeightSets Wp(padded, W.cols());
  Wp.topRows(P) = W;
  for (Index p = P; p < padded; ++p) Wp.row(p) = W.row(0);
  const Index blocks = (N + BLOCK - 1) / BLOCK;
  std::vector<BlockOut> outs(static_cast<size_t>(blocks));
  const Spread sp = make_spread(Wp);
  const Job job{Wp, A, lengths, collect, padded};
  run_blocks(job, sp, outs);

  // Row by row: the row's sum over every evaluable card, then added to each set's total.
  ForwardResult res;
  res.loss = Eigen::ArrayXd::Zero(P);
  for (Index i = 1; i < L; ++i) {
    Eigen::ArrayXd row = Eigen::ArrayXd::Zero(P);
    bool any = false;
    for (const BlockOut& o : outs) {
      if (i >= static_cast<Index>(o.row_sums.size())) continue;
      row += o.row_sums[static_cast<size_t>(i)].head(P);
      any = true;
      if (collect) {
        res.preds.insert(res.preds.end(), o.preds[i].begin(), o.preds[i].end());
        res.ys.insert(res.ys.end(), o.ys[i].begin(), o.ys[i].end());
      }
    }
    if (any) res.loss -= row;
  }
  if (collect && res.preds.empty()) throw Error("Aucune révision évaluable dans l'historique.");
  return res;
}

std::vector<double> _clip(std::span<const double> x) {
  std::vector<double> out;
  const size_t n = std::min(x.size(), BOUNDS.size());
  out.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    // max(lo, x) then min(hi, .), each keeping its first operand unless the other is strictly
    // beyond it: NaN gives the lower bound.
    double v = x[k] > BOUNDS[k].lo ? x[k] : BOUNDS[k].lo;
    v = v < BOUNDS[k].hi ? v : BOUNDS[k].hi;
    out.push_back(v);
  }
  return out;
}

LossGradient _loss_gradient(std::span<const double> weights, const Arrays& A) {
  const Fixed f = make_fixed(weights);
  const Index N = A.G.cols();
  const Index blocks = (N + BLOCK - 1) / BLOCK;
  std::vector<CardsGradient> parts(static_cast<size_t>(blocks));
  const size_t reviews = static_cast<size_t>(A.M.count());
  // Each block keeps its own sums, added in block order: the sharing never changes a bit.
  in_parallel(static_cast<size_t>(blocks), reviews, [&](size_t b) {
    const Index c0 = static_cast<Index>(b) * BLOCK;
    parts[b] = replay_with_derivatives(f, A, c0, std::min(N, c0 + BLOCK));
  });
  LossGradient res;
  Tangent grad = Tangent::Zero();
  for (const CardsGradient& part : parts) {
    res.loss -= part.loss;
    grad -= part.grad;
  }
  for (size_t k = 0; k < K; ++k) res.grad[k] = grad(static_cast<Index>(k));
  return res;
}

Evaluation evaluate(const Sequences& seqs, std::span<const double> weights) {
  return evaluate_packed(_arrays(seqs), weights);
}

Result optimize(const Sequences& seqs, std::span<const double> current, const ProgressFn& progress,
                const StopFn& stop) {
  const Arrays A = _arrays(seqs);
  const int64_t n = evaluable_reviews(A);
  if (n < MIN_REVIEWS)
    throw Error("Pas assez de révisions\u00a0: " + std::to_string(n) + " sur " + std::to_string(MIN_REVIEWS) +
                " nécessaires.");

  const Index k = static_cast<Index>(K);
  Eigen::ArrayXd wd(k), span(k);
  for (Index i = 0; i < k; ++i) {
    wd(i) = srs::DEFAULT_WEIGHTS[static_cast<size_t>(i)];
    span(i) = BOUNDS[static_cast<size_t>(i)].hi - BOUNDS[static_cast<size_t>(i)].lo;
  }
  const double nd = static_cast<double>(n);
  const double lam = PENALTY / nd;
  // The objective at x and its gradient: the mean log loss plus the pull towards the defaults,
  // each weight's distance counted in widths of its bounds.
  auto objective = [&](const Eigen::ArrayXd& x, Eigen::ArrayXd* grad) {
    const LossGradient lg = _loss_gradient(std::span<const double>(x.data(), K), A);
    double pen = 0;
    for (Index i = 0; i < k; ++i) {
      const double z = (x(i) - wd(i)) / span(i);
      pen += z * z;
      if (grad) (*grad)(i) = lg.grad[static_cast<size_t>(i)] / nd + lam * 2.0 * z / span(i);
    }
    return lg.loss / nd + lam * pen;
  };

  Eigen::ArrayXd x = wd;
  Eigen::ArrayXd m1 = Eigen::ArrayXd::Zero(k), m2 = Eigen::ArrayXd::Zero(k);
  const double b1 = 0.9, b2 = 0.999;
  Eigen::ArrayXd best_x = x;
  double best_f = objective(x, nullptr);
  Eigen::ArrayXd grad(k);
  for (int step = 0; step < STEPS; ++step) {
    if (stop && stop()) throw Interrupted();
    const double f = objective(x, &grad);
    if (f < best_f) {
      best_f = f;
      best_x = x;
    }
    for (Index i = 0; i < k; ++i) {
      if (std::isnan(grad(i)))
        grad(i) = 0.0;
      else if (grad(i) == std::numeric_limits<double>::infinity())
        grad(i) = BIG;
      else if (grad(i) == -std::numeric_limits<double>::infinity())
        grad(i) = -BIG;
    }
    m1 = b1 * m1 + (1.0 - b1) * grad;
    m2 = b2 * m2 + (1.0 - b2) * grad.square();
    const double t = step + 1;
    const Eigen::ArrayXd mh = m1 / (1.0 - std::pow(b1, t));
    const Eigen::ArrayXd vh = m2 / (1.0 - std::pow(b2, t));
    const double lr = LR_END + 0.5 * (LR_START - LR_END) * (1.0 + std::cos(std::numbers::pi * step / STEPS));
    const Eigen::ArrayXd moved = x - lr * mh / (vh.sqrt() + 1e-8);
    const std::vector<double> clipped = _clip(std::span<const double>(moved.data(), K));
    for (Index i = 0; i < k; ++i) x(i) = clipped[static_cast<size_t>(i)];
    if (progress) progress(step + 1, STEPS);
  }
  if (objective(x, nullptr) < best_f) best_x = x;

  Result res;
  const std::vector<double> fitted = _clip(std::span<const double>(best_x.data(), K));
  for (size_t i = 0; i < K; ++i) res.weights[i] = srs::round_decimals(fitted[i], 4);
  const std::span<const double> cur =
      current.empty() ? std::span<const double>(srs::DEFAULT_WEIGHTS) : current;
  res.before = evaluate(seqs, cur);
  res.after = evaluate(seqs, res.weights);
  res.defaults = evaluate(seqs, srs::DEFAULT_WEIGHTS);
  return res;
}

}  // namespace korvane::fsrs_optimizer
