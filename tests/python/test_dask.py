"""monrd.dask on a cluster of worker processes on this machine, against the single-process read."""

import numpy as np
import pandas as pd
import pytest

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

import monrd  # noqa: E402
import monrd.dask  # noqa: E402

DE = "de_DE.UTF-8"
N = 300_000


@pytest.fixture(scope="module")
def client():
    # Worker processes that listen on this machine only; the cluster stops with the module.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                  host="127.0.0.1", dashboard_address=None,
                                  protocol="tcp") as cluster, distributed.Client(cluster) as c:
        yield c


@pytest.fixture(scope="module")
def amounts():
    """N German amounts with about 1% unreadable and 1% missing, and their exact values."""
    rng = np.random.default_rng(13)
    cents = rng.integers(1, 10**9, N) * rng.choice([1, -1], N, p=[0.7, 0.3])
    whole, frac = np.divmod(np.abs(cents), 100)
    texts = [("-" if c < 0 else "") + f"{w:,}".replace(",", ".") + f",{f:02d} €"
             for c, w, f in zip(cents.tolist(), whole.tolist(), frac.tolist())]
    values = cents / 100
    bad = rng.choice(N, N // 100, replace=False)
    gone = rng.choice(np.setdiff1d(np.arange(N), bad), N // 100, replace=False)
    for i in bad:
        texts[i] = "n/a"
    for i in gone:
        texts[i] = None
    values[bad] = np.nan
    values[gone] = np.nan
    return pd.Series(texts, name="amount", dtype=object), values


def test_cluster_reads_what_one_process_reads(client, amounts):
    texts, values = amounts
    ddf = dd.from_pandas(texts.to_frame(), npartitions=12)
    lazy = monrd.dask.read(ddf["amount"], "NLMNLEUR", locale=DE)
    assert lazy.dtype == np.float64
    got = lazy.compute()

    single = monrd.read(texts, "NLMNLEUR", locale=DE)
    assert got.index.equals(texts.index)
    np.testing.assert_array_equal(got.to_numpy(), single.to_numpy())
    np.testing.assert_array_equal(got.to_numpy(), values)
    # The work was spread over the worker processes, which each made their own runtime.
    assert len(client.run(lambda: __import__("monrd")._monrd.runtime_made())) == 2


def test_cluster_reads_minor_units(client, amounts):
    texts, values = amounts
    ddf = dd.from_pandas(texts.to_frame(), npartitions=7)
    got = monrd.dask.read_minor_units(ddf["amount"], "NLMNLEUR", locale=DE).compute()
    assert str(got.dtype) == "Int64"
    expected = pd.array(np.round(np.nan_to_num(values) * 100).astype(np.int64), dtype="Int64")
    expected[np.isnan(values)] = pd.NA
    assert got.reset_index(drop=True).equals(pd.Series(expected, name="amount"))


@pytest.mark.parametrize("mode, reason", [("lenient", "refused"), ("strict", "no number")])
def test_cluster_raises_the_read_error(client, mode, reason):
    ddf = dd.from_pandas(pd.DataFrame({"amount": ["1 €"] * 99 + ["x"]}), npartitions=4)
    with pytest.raises(monrd.ReadError, match=rf"field at index 99 \('x'\) did not read: {reason}"):
        kwargs = {} if mode == "lenient" else {"mode": mode}  # lenient is the default
        monrd.dask.read(ddf["amount"], "NLMNLEUR", locale=DE, errors="raise", **kwargs).compute()
