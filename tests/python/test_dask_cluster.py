"""monrd.dask on a cluster started as people start one: a scheduler and two workers from Dask's
own command-line programs, a Client connected by address, the ledger read from CSV files by the
workers, against the single-process read.

Everything listens on 127.0.0.1 only, on ports the system picks (port 0; the scheduler writes
its address to a file); the processes, their local folders, Dask's configuration and the
ledger are in the test's temporary folder, and every process is stopped at the end, also when
the test fails.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import time

import numpy as np
import pandas as pd
import pytest
from conftest import listening_sockets

pytest.importorskip("distributed")

DE = "de_DE.UTF-8"
N = 1_000_000
FILES = 8
LOOPBACK = "tcp://127.0.0.1:"
UNREADABLE = "k.A."  # not one of the texts pandas takes for a missing value ("n/a" is)


def dask_command(program):
    """Dask's command line: `dask scheduler` where the `dask` program has the subcommands,
    else the older `dask-scheduler`."""
    if shutil.which("dask"):
        probe = subprocess.run(["dask", program, "--help"], capture_output=True, timeout=60)
        if probe.returncode == 0:
            return ["dask", program]
    if shutil.which(f"dask-{program}"):
        return [f"dask-{program}"]
    pytest.skip(f"neither `dask {program}` nor `dask-{program}` is installed")


class Processes:
    """The cluster's processes, each in a session of its own with its output in a log file,
    stopped together: SIGTERM to each one's process group (a worker's nanny and the worker it
    starts), SIGKILL for what is left."""

    def __init__(self, folder, environment):
        self.folder, self.environment, self.started = folder, environment, []

    def start(self, name, command):
        log = open(self.folder / f"{name}.log", "wb")
        process = subprocess.Popen(command, cwd=self.folder, env=self.environment, stdout=log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                   start_new_session=True)
        self.started.append((name, process, log))
        return process

    def logs(self):
        return "\n".join(f"--- {name}.log\n" + (self.folder / f"{name}.log").read_text(errors="replace")[-3000:]
                         for name, _, _ in self.started)

    def stop(self):
        for _, process, _ in reversed(self.started):  # the workers before the scheduler
            self._signal(process, signal.SIGTERM)
        deadline = time.monotonic() + 30
        for _, process, log in reversed(self.started):
            try:
                process.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                pass
            self._signal(process, signal.SIGKILL)  # the group's stragglers too
            process.wait()
            log.close()

    @staticmethod
    def _signal(process, number):
        try:
            os.killpg(process.pid, number)  # the group the process leads, made by start()
        except ProcessLookupError:
            pass


def wait_for_file(path, processes, process, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if path.exists() and path.stat().st_size > 0:
            try:
                return json.loads(path.read_text())
            except json.JSONDecodeError:
                pass  # still being written
        if process.poll() is not None:
            break
        time.sleep(0.1)
    pytest.fail(f"the scheduler wrote no address to {path}\n{processes.logs()}")


@pytest.fixture(scope="module")
def cluster(tmp_path_factory, build_dir):
    """(client, the workers' environment, the temporary folder, the processes) of a running
    cluster."""
    folder = tmp_path_factory.mktemp("cluster")
    environment = dict(os.environ)
    environment.update(
        PYTHONPATH=str(build_dir / "python"),  # the build's package on every worker
        MONRD_LOCALE_PATH=str(build_dir / "share" / "monrd" / "locales"),
        DASK_CONFIG=str(folder / "dask-config"),
        DASK_TEMPORARY_DIRECTORY=str(folder / "dask-tmp"),
        DASK_DISTRIBUTED__WORKER__DAEMON="False",
        HOME=str(folder), XDG_CACHE_HOME=str(folder / "cache"), PYTHONDONTWRITEBYTECODE="1")
    scheduler_command, worker_command = dask_command("scheduler"), dask_command("worker")
    processes = Processes(folder, environment)
    # The client side's Dask reads its configuration from the same folder; imported only now.
    with pytest.MonkeyPatch.context() as patch:
        patch.setenv("DASK_CONFIG", environment["DASK_CONFIG"])
        import distributed
    try:
        address_file = folder / "scheduler.json"
        scheduler = processes.start("scheduler", scheduler_command + [
            "--host", "127.0.0.1", "--port", "0", "--no-dashboard", "--no-show",
            # without a dashboard the process still serves HTTP (health, metrics), by default
            # on every interface
            "--dashboard-address", "127.0.0.1:0",
            "--scheduler-file", str(address_file), "--idle-timeout", "600s"])
        address = wait_for_file(address_file, processes, scheduler)["address"]
        assert address.startswith(LOOPBACK), address
        for i in (1, 2):
            processes.start(f"worker-{i}", worker_command + [
                address, "--host", "127.0.0.1", "--no-dashboard", "--dashboard-address", "127.0.0.1:0",
                "--nthreads", "2",
                "--name", f"worker-{i}", "--local-directory", str(folder / f"worker-{i}"),
                "--death-timeout", "60", "--memory-limit", "0"])
        with distributed.Client(address, timeout=60) as client:
            try:
                client.wait_for_workers(2, timeout=120)
            except (TimeoutError, OSError) as error:
                pytest.fail(f"the workers did not join: {error}\n{processes.logs()}")
            yield client, environment, folder, processes
    finally:
        processes.stop()


@pytest.fixture(scope="module")
def ledger(cluster):
    """N German amounts in FILES CSV files, about 1% unreadable and 1% empty, with their
    exact values."""
    _, _, folder, _ = cluster
    rng = np.random.default_rng(29)
    cents = rng.integers(1, 10**9, N) * rng.choice([1, -1], N, p=[0.7, 0.3])
    whole, frac = np.divmod(np.abs(cents), 100)
    texts = np.array([("-" if c < 0 else "") + f"{w:,}".replace(",", ".") + f",{f:02d} €"
                      for c, w, f in zip(cents.tolist(), whole.tolist(), frac.tolist())], dtype=object)
    values = cents / 100
    bad = rng.choice(N, N // 100, replace=False)
    empty = rng.choice(np.setdiff1d(np.arange(N), bad), N // 100, replace=False)
    texts[bad], values[bad] = UNREADABLE, np.nan
    texts[empty], values[empty] = None, np.nan  # an empty CSV field: NaN in pandas
    files = folder / "ledger"
    files.mkdir()
    for i, part in enumerate(np.array_split(np.arange(N), FILES)):
        pd.DataFrame({"id": part, "amount": texts[part]}).to_csv(files / f"ledger-{i:02d}.csv", index=False)
    return files, values


def test_every_process_of_the_cluster_listens_on_this_machine_only(cluster):
    _, _, _, processes = cluster
    listening = listening_sockets([process.pid for _, process, _ in processes.started])  # nannies' workers too
    assert listening and all(address.ip == "127.0.0.1" for _, address in listening), listening


def single_process_ledger(files):
    return pd.concat([pd.read_csv(f, dtype={"amount": "object"}) for f in sorted(files.glob("*.csv"))],
                     ignore_index=True)


def test_the_workers_are_separate_processes_on_this_machine_with_the_build(cluster, build_dir):
    client, environment, _, _ = cluster
    workers = client.scheduler_info()["workers"]
    assert len(workers) == 2 and all(address.startswith(LOOPBACK) for address in workers)
    assert client.scheduler.address.startswith(LOOPBACK)

    def where():
        import monrd
        return os.getpid(), monrd.__file__, os.environ.get("MONRD_LOCALE_PATH")

    seen = client.run(where)
    assert len({pid for pid, _, _ in seen.values()}) == 2 and os.getpid() not in seen
    for _, package, locales in seen.values():
        assert package.startswith(str(build_dir / "python"))
        assert locales == environment["MONRD_LOCALE_PATH"]


def test_the_cluster_reads_what_one_process_reads(cluster, ledger):
    import dask.dataframe as dd

    import monrd
    import monrd.dask

    client, _, _, _ = cluster
    files, values = ledger
    ddf = dd.read_csv(str(files / "ledger-*.csv"), dtype={"amount": "object"}, blocksize=4_000_000)
    assert ddf.npartitions >= FILES
    ddf["value"] = monrd.dask.read(ddf["amount"], "NLMNLEUR", locale=DE)
    ddf["cents"] = monrd.dask.read_minor_units(ddf["amount"], "NLMNLEUR", locale=DE)
    got = client.compute(ddf[["id", "value", "cents"]]).result()

    single = single_process_ledger(files)
    assert got["id"].tolist() == list(range(N))
    expected = monrd.read(single["amount"], "NLMNLEUR", locale=DE)
    np.testing.assert_array_equal(got["value"].to_numpy(), expected.to_numpy())
    np.testing.assert_array_equal(got["value"].to_numpy(), values)
    expected_cents = monrd.read_minor_units(single["amount"], "NLMNLEUR", locale=DE)
    assert got["cents"].dtype == "Int64"
    np.testing.assert_array_equal(got["cents"].isna().to_numpy(), expected_cents.isna().to_numpy())
    np.testing.assert_array_equal(got["cents"].fillna(0).to_numpy(np.int64),
                                  expected_cents.fillna(0).to_numpy(np.int64))

    # Both workers read: each one made its own runtime.
    assert all(client.run(lambda: sys.modules["monrd"]._monrd.runtime_made()).values())


def test_the_first_failure_is_named_from_the_column_start(cluster, ledger):
    import dask.dataframe as dd

    import monrd
    import monrd.dask

    client, _, _, _ = cluster
    files, values = ledger
    ddf = dd.read_csv(str(files / "ledger-*.csv"), dtype={"amount": "object"}, blocksize=4_000_000)
    lazy = monrd.dask.read(ddf["amount"], "NLMNLEUR", locale=DE, errors="raise")
    with pytest.raises(monrd.ReadError) as raised:
        client.compute(lazy).result()
    with pytest.raises(monrd.ReadError) as alone:
        monrd.read(single_process_ledger(files)["amount"].to_numpy(), "NLMNLEUR", locale=DE, errors="raise")
    assert (raised.value.position, raised.value.field) == (alone.value.position, alone.value.field)
    assert raised.value.field == UNREADABLE
