#!/usr/bin/env python3
"""Reference timing of python3's json module on a cards file, for bench_json.

Prints one line: best json.loads seconds, best json.dumps seconds, and whether python's compact
dump of the file's content gives back the file's bytes. As in bench_json, the time to free a
result is not counted.
"""
import json
import sys
import time


def best(fn, repeats):
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - t0)
        del result
    return min(times)


def main():
    path, repeats = sys.argv[1], int(sys.argv[2])
    with open(path, encoding="utf-8") as f:
        text = f.read()
    value = json.loads(text)
    loads = best(lambda: json.loads(text), repeats)
    dumps = best(lambda: json.dumps(value, ensure_ascii=False, separators=(",", ":")), repeats)
    same = json.dumps(value, ensure_ascii=False, separators=(",", ":")) == text
    print(f"{loads:.6f} {dumps:.6f} {int(same)}")


if __name__ == "__main__":
    main()
