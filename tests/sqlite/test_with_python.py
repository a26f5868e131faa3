"""The SQLite extension and the Python package in one interpreter: both read through the one
runtime of the process, whichever reads first."""

import os
import sqlite3
import subprocess
import sys

import pytest

EXTENSION = os.environ["MONRD_TEST_SQLITE_EXTENSION"]
PACKAGE_PARENT = os.path.join(os.environ["MONRD_TEST_BUILD_DIR"], "python")

BOTH = r"""
import sqlite3, sys
def sql():
    connection = sqlite3.connect(":memory:")
    connection.enable_load_extension(True)
    connection.load_extension(sys.argv[1])
    return connection.execute("SELECT monread('1.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8')").fetchone()[0]
def package():
    import monrd
    return monrd.read("1.234,56 €", "NLMNLEUR", locale="de_DE.UTF-8")
first, second = (sql, package) if sys.argv[2] == "sqlite" else (package, sql)
print(first(), second())
"""


@pytest.mark.parametrize("first", ["sqlite", "python"])
def test_both_doors_read_through_the_one_runtime(first):
    if not os.path.isdir(os.path.join(PACKAGE_PARENT, "monrd")):
        pytest.skip("the Python package is not built")
    env = dict(os.environ, PYTHONPATH=PACKAGE_PARENT)
    result = subprocess.run([sys.executable, "-c", BOTH, EXTENSION, first], capture_output=True,
                            text=True, env=env)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["1234.56", "1234.56"]
