"""Only the sqlite component, installed into a fresh prefix: it carries the extension and the
runtime, and a fresh process with a clean environment loads it from there and reads."""

import os
import re
import subprocess

import pytest

CHECK = r"""
import sqlite3, sys
connection = sqlite3.connect(":memory:")
connection.enable_load_extension(True)
connection.load_extension(sys.argv[1])
print(connection.execute("SELECT monread('1.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8'), "
                         "monread_minor_units('￥1,235', 'NLMNLJPY', 'ja_JP.UTF-8'), "
                         "(SELECT count(*) FROM monread_formats)").fetchone())
"""


@pytest.fixture(scope="module")
def prefix(build_dir, tmp_path_factory):
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run(["cmake", "--install", build_dir, "--component", "sqlite", "--prefix", prefix],
                   check=True, capture_output=True)
    return prefix


def clean_environment(home):
    # Nothing that points at the build, and a cache of its own should a locale be compiled.
    return {"PATH": "/usr/bin:/bin", "HOME": str(home), "XDG_CACHE_HOME": str(home / "cache")}


def test_the_component_carries_the_extension_and_the_runtime_only(prefix):
    libdir = prefix / os.environ["MONRD_TEST_LIBDIR"]
    major = os.environ["MONRD_TEST_VERSION"].split(".")[0]
    for path in (libdir / "monrd/sqlite/monrd.so", libdir / f"libmonrd.so.{major}",
                 libdir / "monrd/modules/monrdloc.so", libdir / "monrd/modules/monrdint.so",
                 prefix / "share/monrd/locales/de_DE.UTF-8/LC_MONETARY"):
        assert path.is_file(), path
    for path in ("bin/monread", "include/monrd/monrd.h"):
        assert not (prefix / path).exists(), f"{path} belongs to another component"
    dynamic = subprocess.run(["readelf", "-d", libdir / "monrd/sqlite/monrd.so"], check=True,
                             capture_output=True, text=True).stdout
    runpath = [line for line in dynamic.splitlines() if "(RUNPATH)" in line]
    assert runpath and "[$ORIGIN/" in runpath[0], runpath


def test_a_fresh_process_loads_it_from_the_prefix_and_reads(prefix, tmp_path, source_dir):
    extension = prefix / os.environ["MONRD_TEST_LIBDIR"] / "monrd/sqlite/monrd"
    env = clean_environment(tmp_path)
    got = subprocess.run(["/usr/bin/python3", "-c", CHECK, extension], env=env, cwd=tmp_path,
                         check=True, capture_output=True, text=True).stdout
    currencies = re.findall(r"^CURRENCY\(", (source_dir / "modules/currency/currency_list.def").read_text(), re.M)
    assert got.strip() == f"(1234.56, 1235, {2 * len(currencies)})"
    shell = subprocess.run(["sqlite3", ":memory:", f".load {extension}",
                            "SELECT monread('USD 1,234.56-', 'NLMNIUSD', 'en_US.UTF-8')"],
                           env=env, cwd=tmp_path, check=True, capture_output=True, text=True)
    assert shell.stdout.strip() == "-1234.56", shell.stderr
    assert not (tmp_path / "cache").exists(), "a shipped locale was compiled instead of found"
