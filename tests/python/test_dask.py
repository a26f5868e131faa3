"""monrd.dask on a cluster of worker processes on this machine, against the single-process read."""

import ast
import os

import numpy as np
import pandas as pd
import pytest
from conftest import listening_sockets

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

import monrd  # noqa: E402
import monrd.dask  # noqa: E402

DE = "de_DE.UTF-8"
N = 300_000


@pytest.fixture(scope="module")
def client():
    # Worker processes that listen on this machine only; the cluster stops with the module.
    # Every process serves HTTP as well (health, metrics), by default on every interface.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                  host="127.0.0.1", dashboard_address="127.0.0.1:0",
                                  worker_dashboard_address="127.0.0.1:0",
                                  protocol="tcp") as cluster, distributed.Client(cluster) as c:
        yield c


def test_the_cluster_listens_on_this_machine_only(client):
    listening = listening_sockets([os.getpid()])  # the scheduler's thread and the worker processes
    assert len({pid for pid, _ in listening}) == 3, listening
    assert all(address.ip == "127.0.0.1" for _, address in listening), listening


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


def test_each_worker_reads_partitions_with_its_own_runtime(client, amounts):
    texts, _ = amounts
    ddf = dd.from_pandas(texts.to_frame(), npartitions=12)
    lazy = monrd.dask.read(ddf["amount"], "NLMNLEUR", locale=DE)
    with distributed.get_task_stream(client) as stream:
        lazy.compute()
    read_by = {}  # worker: the partitions whose read it ran
    for task in stream.data:
        key = task["key"]  # as text: "('name-token', partition)"
        name, partition = ast.literal_eval(key) if key.startswith("(") else (key, None)
        if name == lazy._name:
            read_by.setdefault(task["worker"], set()).add(partition)
    assert sorted(read_by) == sorted(client.scheduler_info()["workers"])
    assert all(read_by.values()) and set.union(*read_by.values()) == set(range(12))
    assert sum(map(len, read_by.values())) == 12  # each partition read once
    made = client.run(lambda: __import__("monrd")._monrd.runtime_made())
    assert made == dict.fromkeys(read_by, True)


def test_cluster_reads_minor_units(client, amounts):
    texts, values = amounts
    ddf = dd.from_pandas(texts.to_frame(), npartitions=7)
    got = monrd.dask.read_minor_units(ddf["amount"], "NLMNLEUR", locale=DE).compute()
    assert str(got.dtype) == "Int64"
    expected = pd.array(np.round(np.nan_to_num(values) * 100).astype(np.int64), dtype="Int64")
    expected[np.isnan(values)] = pd.NA
    assert got.reset_index(drop=True).equals(pd.Series(expected, name="amount"))


# threads=N for each partition's read: 25,000 fields a partition, so three parts of at least
# 8192 fields each, read on their own threads inside the worker.
@pytest.mark.parametrize("read", [monrd.dask.read, monrd.dask.read_minor_units])
def test_cluster_reads_on_threads_what_one_thread_reads(client, amounts, read):
    texts, _ = amounts
    ddf = dd.from_pandas(texts.to_frame(), npartitions=12)
    one = read(ddf["amount"], "NLMNLEUR", locale=DE, threads=1).compute()
    for threads in (4, 0):
        got = read(ddf["amount"], "NLMNLEUR", locale=DE, threads=threads).compute()
        assert got.equals(one), f"threads={threads}"
    assert one.equals(read(ddf["amount"], "NLMNLEUR", locale=DE).compute())  # 1 is the default


def test_cluster_reads_any_currency_on_threads_as_on_one(client, amounts):
    texts, _ = amounts
    mixed = texts.where(np.arange(len(texts)) % 3 != 0, "12,50 US$")
    ddf = dd.from_pandas(mixed.to_frame(), npartitions=12)
    one = monrd.dask.read_any(ddf["amount"], locale=DE, threads=1).compute()
    got = monrd.dask.read_any(ddf["amount"], locale=DE, threads=4).compute()
    assert got.equals(one)
    assert set(one["currency"].dropna()) == {"EUR", "USD"}


# A bad argument is refused when the read is asked for, before any partition is read.
@pytest.mark.parametrize("call", [
    lambda column, **kw: monrd.dask.read(column, "NLMNLEUR", locale=DE, **kw),
    lambda column, **kw: monrd.dask.read_minor_units(column, "NLMNLEUR", locale=DE, **kw),
    lambda column, **kw: monrd.dask.read_any(column, locale=DE, **kw),
], ids=["read", "read_minor_units", "read_any"])
def test_options_are_checked_before_any_partition_is_read(call):
    column = dd.from_pandas(pd.DataFrame({"amount": ["1 €"] * 10}), npartitions=2)["amount"]
    with pytest.raises(TypeError, match="unexpected keyword argument 'thread'"):
        call(column, thread=4)
    with pytest.raises(TypeError, match="unexpected keyword argument 'jobs'"):
        call(column, threads=4, jobs=4)
    for bad in (-1, 2.0, True, "4", None):
        with pytest.raises(ValueError, match="^threads: "):
            call(column, threads=bad)


def compute_failures(client):
    """How many failed tasks the workers have logged so far."""
    return sum("Compute Failed" in message
               for logs in client.get_worker_logs().values() for _, message in logs)


# Bad fields in three of the four partitions: the error is the first in the column's order, the
# same on every run, and one task fails, not every partition's.
@pytest.mark.parametrize("read, mode, reason", [
    (monrd.dask.read, None, "refused"),  # lenient is the default
    (monrd.dask.read, "strict", "no number"),
    (monrd.dask.read_minor_units, None, "refused"),
    (monrd.dask.read_minor_units, "strict", "no number"),
])
def test_cluster_raises_the_first_bad_field_once(client, read, mode, reason):
    fields = ["1 €"] * 100
    for bad in (99, 60, 30):
        fields[bad] = f"x{bad}"
    ddf = dd.from_pandas(pd.DataFrame({"amount": fields}, index=range(1000, 1100)), npartitions=4)
    kwargs = {} if mode is None else {"mode": mode}
    for _ in range(3):
        failures = compute_failures(client)
        with pytest.raises(monrd.ReadError) as caught:
            read(ddf["amount"], "NLMNLEUR", locale=DE, errors="raise", **kwargs).compute()
        assert str(caught.value) == f"field at index 1030 ('x30') did not read: {reason}"
        assert (caught.value.position, caught.value.label, caught.value.field) == (30, 1030, "x30")
        # at most: a run may find the previous one's failed check not yet forgotten
        assert compute_failures(client) - failures <= 1


@pytest.mark.parametrize("read", [monrd.dask.read, monrd.dask.read_minor_units])
def test_raise_gives_what_coerce_gives_when_every_field_reads(client, read):
    texts = pd.Series(["1,50 €", None, "2 €"] * 50, name="amount")
    ddf = dd.from_pandas(texts.to_frame(), npartitions=5)
    raised = read(ddf["amount"], "NLMNLEUR", locale=DE, errors="raise")
    assert raised.divisions == ddf.divisions
    got = raised.compute()
    assert got.equals(read(ddf["amount"], "NLMNLEUR", locale=DE).compute())
    assert got.dtype == raised.dtype


@pytest.mark.filterwarnings("ignore:Running on a single-machine scheduler")
def test_raise_on_the_threaded_scheduler_names_the_first_bad_field():
    ddf = dd.from_pandas(pd.DataFrame({"amount": ["1 €"] * 30 + ["x", "1 €"] * 35}), npartitions=8)
    lazy = monrd.dask.read(ddf["amount"], "NLMNLEUR", locale=DE, errors="raise")
    with pytest.raises(monrd.ReadError, match=r"^field at index 30 \('x'\) did not read: refused$"):
        lazy.compute(scheduler="threads")
