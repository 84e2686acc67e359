"""Nanoseconds per state from Python through the refdll package: numpy arrays
of 1e6 states through one batch call, and one call per state, for T_px and
computeSatValues_px against the benchmark engines. The C side of the same
table comes from refdll_bench_batch (the "export" column).

    REFDLL_LIBRARY=build-bench/librefdll.so python3 bench/python_bench.py build-bench/bench/engines
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bindings",
                                "python"))

import numpy  # noqa: E402

import refdll  # noqa: E402

STATES = 1_000_000
SINGLE_CALLS = 200_000
REPEATS = 5


def best_ns_per_state(run, states):
    """The best of a few runs, as nanoseconds per state."""
    best = float("inf")
    for _ in range(REPEATS):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best / states * 1e9


def main(engines):
    p = 1.0e5 + (numpy.arange(STATES) % 1000) * 1.0e3
    x = (numpy.arange(STATES) % 11) / 10.0
    p_list, x_list = p[:SINGLE_CALLS].tolist(), x[:SINGLE_CALLS].tolist()
    print(f"{'engine':<14} {'shape':<22} {'numpy batch':>12} {'one call':>10}")
    for engine in ("bench_instant", "bench_light"):
        fluid = refdll.load(engine, path=[engines])
        for name in ("T_px", "computeSatValues_px"):
            method = getattr(fluid, name)
            batch = best_ns_per_state(lambda: method(p, x), STATES)

            def single():
                for a, b in zip(p_list, x_list):
                    method(a, b)

            one = best_ns_per_state(single, SINGLE_CALLS)
            print(f"{engine:<14} {name:<22} {batch:12.2f} {one:10.1f}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build-bench/bench/engines")
