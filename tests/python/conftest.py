"""Shared fixtures of the Python package's tests. ctest puts the build's package on PYTHONPATH
and names the source and build folders in MONRD_TEST_SOURCE_DIR and MONRD_TEST_BUILD_DIR."""

import os
import re
from pathlib import Path

import pytest


@pytest.fixture(scope="session")
def source_dir():
    return Path(os.environ.get("MONRD_TEST_SOURCE_DIR", Path(__file__).resolve().parents[2]))


def listed_currencies(source=None):
    """The codes of the one currency list, in item order: each module offers one input format
    per code."""
    source = Path(source or os.environ.get("MONRD_TEST_SOURCE_DIR", Path(__file__).resolve().parents[2]))
    text = (source / "modules" / "currency" / "currency_list.def").read_text()
    return re.findall(r"^CURRENCY\((\w+),", text, re.M)


@pytest.fixture(scope="session")
def input_format_count(source_dir):
    return 2 * len(listed_currencies(source_dir))


@pytest.fixture(scope="session")
def build_dir(source_dir):
    return Path(os.environ.get("MONRD_TEST_BUILD_DIR", source_dir / "build"))


def listening_sockets(pids):
    """(pid, address) of every socket that listens, of the processes and all their children."""
    psutil = pytest.importorskip("psutil")
    found = []
    for pid in pids:
        leader = psutil.Process(pid)
        for p in [leader] + leader.children(recursive=True):
            found += [(p.pid, c.laddr) for c in p.connections(kind="inet") if c.status == psutil.CONN_LISTEN]
    return found
