"""One runtime shared by Python threads; batches read without the GIL."""

import sys
import threading
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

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


# threads=N: one batch cut into parts, each read by its own thread. The parts are at least
# 8192 fields, so the sizes below give one part, a few with a short last one, and many.
SIZES = [0, 5, 8191, 3 * 8192 + 7, 200_003]
THREADS = [2, 7, 0]
PIECES = ["1.234,56 €", "-0,99 €", "12 €", "n/a", "", "1.234.567,00 €", "1,5 €", "EUR 3,00"]


def mixed_fields(n, seed, missing=True):
    """n de_DE amounts of random cents, with unreadable and empty fields, and None and NaN
    (missing=True) strewn among them."""
    rng = np.random.default_rng(seed)
    cents = rng.integers(-10**9, 10**9, n)
    whole, frac = np.divmod(np.abs(cents), 100)
    texts = [("-" if c < 0 else "") + f"{w:,}".replace(",", ".") + f",{f:02d} €"
             for c, w, f in zip(cents.tolist(), whole.tolist(), frac.tolist())]
    for i in rng.choice(n, n // 10, replace=False) if n else []:
        texts[i] = PIECES[rng.integers(len(PIECES))]
    if missing:
        for i in rng.choice(n, n // 20, replace=False) if n else []:
            texts[i] = None if i % 2 else float("nan")
    return texts


def kinds(n, seed):
    """The same random fields as each kind of input a batch is taken from."""
    with_missing = mixed_fields(n, seed)
    texts = mixed_fields(n, seed, missing=False)
    return {
        "list": with_missing,
        "object array": np.array(with_missing + [None], dtype=object)[:n],
        "str array": np.array(texts, dtype=str),
        "bytes array": np.array([t.encode() for t in texts], dtype=bytes),
    }


def assert_same(got, expected):
    if isinstance(expected, tuple):
        for g, e in zip(got, expected):
            assert_same(g, e)
    elif isinstance(expected, np.ma.MaskedArray):
        np.testing.assert_array_equal(np.ma.getmaskarray(got), np.ma.getmaskarray(expected))
        np.testing.assert_array_equal(got.filled(0), expected.filled(0))
    else:
        np.testing.assert_array_equal(got, expected)


READS = {
    "read": lambda values, **kw: monrd.read(values, "NLMNLEUR", locale="de_DE.UTF-8", **kw),
    "read strict": lambda values, **kw: monrd.read(values, "NLMNLEUR", locale="de_DE.UTF-8",
                                                   mode="strict", **kw),
    "read_minor_units": lambda values, **kw: monrd.read_minor_units(values, "NLMNLEUR",
                                                                    locale="de_DE.UTF-8", **kw),
    "read_any": lambda values, **kw: monrd.read_any(values, default_currency="EUR", **kw),
}


@pytest.mark.parametrize("read", READS.values(), ids=READS.keys())
@pytest.mark.parametrize("n", SIZES)
def test_threads_read_what_one_thread_reads(read, n):
    for kind, values in kinds(n, seed=n).items():
        expected = read(values, threads=1)
        for threads in THREADS:
            try:
                assert_same(read(values, threads=threads), expected)
            except AssertionError as failure:
                raise AssertionError(f"{kind}, threads={threads}: {failure}") from None


def test_threads_read_a_series_as_one_thread_does():
    pd = pytest.importorskip("pandas")
    s = pd.Series(mixed_fields(50_000, seed=3), index=np.arange(50_000)[::-1] * 3, name="amount")
    pd.testing.assert_series_equal(monrd.read(s, "NLMNLEUR", locale="de_DE.UTF-8", threads=5),
                                   monrd.read(s, "NLMNLEUR", locale="de_DE.UTF-8"))
    pd.testing.assert_frame_equal(monrd.read_any(s, threads=5), monrd.read_any(s))


@pytest.mark.parametrize("read", READS.values(), ids=READS.keys())
def test_errors_raise_names_the_same_first_field_with_threads(read):
    # The first failure far into the batch, in a part of its own, and more in later parts.
    n = 100_000
    values = ["1,00 €"] * n
    for i in (61_234, 70_000, 99_999):
        values[i] = "n/a"
    values[10] = None  # missing stays missing, not a failure
    failures = []
    for threads in (1, 7, 0):
        with pytest.raises(monrd.ReadError) as raised:
            read(np.array(values, dtype=object), errors="raise", threads=threads)
        failures.append((raised.value.position, raised.value.field, str(raised.value)))
    assert failures[0][:2] == (61_234, "n/a")
    assert failures.count(failures[0]) == len(failures)


def test_bad_unicode_is_named_at_the_same_field_with_threads():
    # Two bad fields in different parts: the error names the first, as one thread does.
    values = np.array(["1,00 €"] * 100_000)
    values[90_000] = "\ud800"
    values[40_000] = "\udfff"
    for threads in (1, 7, 0):
        with pytest.raises(ValueError, match="^field 40000: not valid Unicode"):
            monrd.read(values, "NLMNLEUR", locale="de_DE.UTF-8", threads=threads)


@pytest.mark.parametrize("threads", [-1, 1.5, "4", None, True, np.float64(2)])
@pytest.mark.parametrize("read", READS.values(), ids=READS.keys())
def test_bad_thread_counts_are_a_value_error(read, threads):
    with pytest.raises(ValueError, match="threads"):
        read(["1,00 €"], threads=threads)


def test_thread_counts_as_numpy_integers_and_beyond_the_work():
    values = mixed_fields(20_000, seed=9)
    expected = monrd.read(values, "NLMNLEUR", locale="de_DE.UTF-8")
    for threads in (np.int64(3), 1000, 10**30):
        np.testing.assert_array_equal(monrd.read(values, "NLMNLEUR", locale="de_DE.UTF-8",
                                                 threads=threads), expected)
