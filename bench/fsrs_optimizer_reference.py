#!/usr/bin/env python3
"""The optimiser benchmark's review log and the comparison with the public reference optimiser.

Draws a log of about 100,000 reviews from known FSRS-5 weights with noise (same seed, same log),
writes it in two forms: one card per line "elapsed:grade ..." for bench_fsrs_optimizer, and the
reference's revlog.csv (card_id, review_time, review_rating, review_state, review_duration). Then,
unless --write-only, runs the reference optimiser when its package is installed and prints its
time and its log loss on the same reviews, scored by the same forward pass as ours.

usage: fsrs_optimizer_reference.py [--write-only] [--cards N] [folder]   (default folder: /tmp/sollvanta_fsrs)
With --cards, the log holds N cards (their lengths drawn as usual) instead of about 100,000 reviews.
"""
import csv
import math
import os
import random
import sys
import time

FACTOR, DECAY, S_MIN = 19 / 81, -0.5, 0.01
TRUE_W = [0.55, 1.4, 3.6, 14.0, 6.8, 0.62, 1.6, 0.01, 1.45, 0.14, 1.1, 1.85, 0.1, 0.32, 2.1, 0.28, 2.7,
          0.45, 0.6]
REVIEWS = 100_000
SEED = 20250304


def clamp(x, lo, hi):
    return min(max(x, lo), hi)


def step(w, s, d, t, g):
    r = (1 + FACTOR * t / s) ** DECAY
    if t == 0:
        s2 = s * math.exp(w[17] * (g - 3 + w[18]))
    elif g == 1:
        s2 = min(w[11] * d ** (-w[12]) * ((s + 1) ** w[13] - 1) * math.exp(w[14] * (1 - r)), s)
    else:
        hard = w[15] if g == 2 else 1.0
        easy = w[16] if g == 4 else 1.0
        s2 = s * (1 + math.exp(w[8]) * (11 - d) * s ** (-w[9]) * (math.exp(w[10] * (1 - r)) - 1) * hard * easy)
    d_easy = clamp(w[4] - math.exp(3 * w[5]) + 1, 1, 10)
    d2 = d - w[6] * (g - 3) * (10 - d) / 9
    return max(s2, S_MIN), clamp(w[7] * d_easy + (1 - w[7]) * d2, 1, 10)


def draw_log(card_count=None):
    rnd = random.Random(SEED)
    cards, total = [], 0
    while (len(cards) < card_count) if card_count else (total < REVIEWS):
        length = rnd.randint(4, 24) if card_count else min(rnd.randint(4, 24), REVIEWS - total + 1)
        g = rnd.choices([1, 2, 3, 4], [0.25, 0.1, 0.5, 0.15])[0]
        w = TRUE_W
        s, d = max(w[g - 1], S_MIN), clamp(w[4] - math.exp(w[5] * (g - 1)) + 1, 1, 10)
        seq = [(-1, g)]
        while len(seq) < length:
            if seq[-1][1] == 1 and rnd.random() < 0.5:
                t = 0  # relearnt the same day
            else:
                t = max(1, round(s * rnd.uniform(0.6, 1.6)))
            r = (1 + FACTOR * t / s) ** DECAY
            noisy = clamp(r + rnd.gauss(0, 0.05), 0, 1)
            if t > 0 and rnd.random() >= noisy:
                g = 1
            else:
                g = rnd.choices([2, 3, 4], [0.15, 0.75, 0.1])[0]
            s, d = step(w, s, d, t, g)
            seq.append((t, g))
        cards.append(seq)
        total += len(seq) - 1
    return cards


def write(cards, folder):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "log.txt"), "w") as out:
        for seq in cards:
            out.write(" ".join(f"{t}:{g}" for t, g in seq) + "\n")
    start = 1_600_000_000_000  # ms, a day boundary in UTC
    with open(os.path.join(folder, "revlog.csv"), "w", newline="") as out:
        rows = csv.writer(out)
        rows.writerow(["card_id", "review_time", "review_rating", "review_state", "review_duration"])
        for card_id, seq in enumerate(cards, start=1):
            day, same_day = 0, 0
            for i, (t, g) in enumerate(seq):
                day += max(t, 0)
                same_day = same_day + 1 if t == 0 else 0
                state = 0 if i == 0 else (3 if t == 0 else 2)
                rows.writerow([card_id, start + day * 86_400_000 + same_day * 600_000 + card_id, g, state, 8000])


def log_loss(cards, w):
    total, n = 0.0, 0
    for seq in cards:
        g0 = seq[0][1]
        s, d = max(w[g0 - 1], S_MIN), clamp(w[4] - math.exp(w[5] * (g0 - 1)) + 1, 1, 10)
        for t, g in seq[1:]:
            if t > 0:
                p = clamp((1 + FACTOR * t / s) ** DECAY, 1e-6, 0.999999)
                total -= math.log(p) if g > 1 else math.log(1 - p)
                n += 1
            s, d = step(w, s, d, t, g)
    return total / n


def run_reference(cards, folder):
    try:
        from fsrs_optimizer import Optimizer  # the public reference, when installed
    except ImportError:
        print("reference optimiser: not installed (pip package fsrs-optimizer)")
        return
    os.chdir(folder)
    began = time.perf_counter()
    opt = Optimizer()
    opt.create_time_series("UTC", "2006-10-05", 4)
    opt.define_model()
    opt.pretrain(verbose=False)
    opt.train(verbose=False)
    seconds = time.perf_counter() - began
    w = list(opt.w)[:19]
    print(f"reference optimiser: {seconds:.2f} s, log loss {log_loss(cards, w):.5f}, weights {w}")


def main():
    args = [a for a in sys.argv[1:] if a != "--write-only"]
    card_count = None
    if "--cards" in args:
        at = args.index("--cards")
        card_count = int(args[at + 1])
        del args[at:at + 2]
    folder = args[0] if args else "/tmp/sollvanta_fsrs"
    cards = draw_log(card_count)
    write(cards, folder)
    print(f"{sum(len(c) - 1 for c in cards)} reviews of {len(cards)} cards written to {folder}")
    print(f"log loss of the weights the log was drawn from: {log_loss(cards, TRUE_W):.5f}")
    if "--write-only" not in sys.argv:
        run_reference(cards, folder)


if __name__ == "__main__":
    main()
