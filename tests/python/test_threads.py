"""One runtime shared by Python threads; batches read without the GIL."""

import sys
import threading
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import monrd

# (input format, locale, a field as the locale writes it): every thread mixes them.
CASES = [
    ("NLMNLEUR", "de_DE.UTF-8", "-1.234,56 €"),
    ("NLMNLUSD", "en_US.UTF-8", "$1,234.56"),
    ("NLMNLEUR", "fr_FR.UTF-8", "1\u202f234,56 €"),
    ("NLMNIAED", "ar_AE.UTF-8", "AED 1,234.560-"),
    ("NLMNLGBP", "en_GB.UTF-8", "£12.50"),
]


def batch(seed, n=20000):
    rng = np.random.default_rng(seed)
    fmt, locale, field = CASES[seed % len(CASES)]
    fields = np.array([field, "x", ""] * (n // 3))[rng.permutation(3 * (n // 3))]
    return fmt, locale, fields


def test_threads_reading_at_once_get_what_one_thread_gets():
    jobs = [batch(seed) for seed in range(16)]
    expected = [monrd.read(f, fmt, locale=loc) for fmt, loc, f in jobs]
    with ThreadPoolExecutor(max_workers=8) as pool:
        for _ in range(3):
            got = list(pool.map(lambda job: monrd.read(job[2], job[0], locale=job[1]), jobs))
            for g, e in zip(got, expected):
                np.testing.assert_array_equal(g, e)


def test_threads_opening_locales_and_formats_at_once():
    # Set-up calls (locales, input formats) from many threads, none of them opened before.
    names = ["it_IT.UTF-8", "es_ES.UTF-8", "nl_NL.UTF-8", "pl_PL.UTF-8"]
    with ThreadPoolExecutor(max_workers=8) as pool:
        got = list(pool.map(lambda i: monrd.read(["12,50 €"], f"NLMNLEUR{10 + i}.", locale=names[i % 4]),
                            range(16)))
    assert [float(g[0]) for g in got] == [12.5] * 16


def test_a_batch_is_read_without_the_gil():
    # With a switch interval far beyond the test, the main thread only runs while the reading
    # thread has let go of the GIL of its own accord: if the read kept it, the main thread
    # would first see the batch finished.
    fields = ["1.234,56 €"] * 1_000_000
    monrd.read(fields[:1], "NLMNLEUR", locale="de_DE.UTF-8")  # runtime and locale made
    started, finished = threading.Event(), []

    def reader():
        started.set()
        monrd.read(fields, "NLMNLEUR", locale="de_DE.UTF-8")
        finished.append(True)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        thread = threading.Thread(target=reader)
        thread.start()
        started.wait()
        seen_during_read = not finished
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    assert seen_during_read and finished
