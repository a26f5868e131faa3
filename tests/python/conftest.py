"""Shared fixtures of the Python package's tests. ctest puts the build's package on PYTHONPATH
and names the source and build folders in MONRD_TEST_SOURCE_DIR and MONRD_TEST_BUILD_DIR."""

import os
from pathlib import Path

import pytest


@pytest.fixture(scope="session")
def source_dir():
    return Path(os.environ.get("MONRD_TEST_SOURCE_DIR", Path(__file__).resolve().parents[2]))


@pytest.fixture(scope="session")
def build_dir(source_dir):
    return Path(os.environ.get("MONRD_TEST_BUILD_DIR", source_dir / "build"))
