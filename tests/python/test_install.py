"""The package as a Python user gets it: cmake --install under a prefix, and pip install from a
clean clone. Each installed copy is checked by a fresh interpreter that sees nothing of the build."""

import os
import shutil
import site
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import listed_currencies

# Run in the installed package: a read in a compiled locale, with the modules of the runtime
# given (argv[2]), the package's version (argv[3]) and one input format per listed currency and
# module (argv[5]).
CHECK = r"""
import importlib.metadata, os, sys
import monrd
package = os.path.dirname(os.path.abspath(monrd.__file__))
assert package.startswith(sys.argv[1]), (package, sys.argv[1])
assert monrd.read("1.234,56 €", "NLMNLEUR", locale="de_DE.UTF-8") == 1234.56
assert monrd.read_minor_units(["-0,99 €"], "NLMNLEUR", locale="de_DE.UTF-8")[0] == -99
files = monrd._monrd.module_files()
assert len(files) == 2 and all(f.startswith(sys.argv[2]) for f in files), files
assert len(monrd.formats()) == int(sys.argv[5]), len(monrd.formats())
assert monrd.__version__ == sys.argv[3], (monrd.__version__, sys.argv[3])
if sys.argv[4] == "pip":
    assert importlib.metadata.version("monrd") == sys.argv[3], importlib.metadata.version("monrd")
help(monrd.read)
print("installed monrd reads")
"""


def clean_environment():
    """The environment without anything that points at the build."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("MONRD_") and k not in ("PYTHONPATH", "LOCPATH")}
    env["PAGER"] = "cat"
    return env


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    assert result.returncode == 0, f"{command[:3]} failed:\n{result.stdout}\n{result.stderr}"
    return result


def check_installed(python, site_dir, modules_dir, how, cwd, env):
    result = run([str(python), "-c", CHECK, str(site_dir), str(modules_dir),
                  os.environ["MONRD_TEST_VERSION"], how, str(2 * len(listed_currencies()))], cwd=cwd, env=env)
    assert "installed monrd reads" in result.stdout
    assert "read_minor_units" in result.stdout or "Read monetary amounts into float64" in result.stdout


def test_cmake_install_puts_the_package_where_the_interpreter_looks(build_dir, tmp_path):
    prefix = tmp_path / "prefix"
    # The library's and the Python package's components, which share the runtime's folders.
    for component in ("Unspecified", "python"):
        run(["cmake", "--install", str(build_dir), "--prefix", str(prefix), "--component", component])
    relative = os.environ["MONRD_TEST_PYTHON_INSTALL_DIR"]
    site_dir = prefix / relative
    assert (site_dir / "monrd" / "__init__.pyi").is_file() and (site_dir / "monrd" / "py.typed").is_file()

    # It uses the prefix's library, modules and locales, and keeps no copies of them.
    package = site_dir / "monrd"
    copies = [p.name for p in package.iterdir() if p.name.startswith(("_modules", "_locales", "libmonrd"))]
    assert not copies, copies

    env = clean_environment()
    env["PYTHONPATH"] = str(site_dir)
    env["XDG_CACHE_HOME"] = str(tmp_path / "cache")
    env["MONRD_LOCALE_COMPILE"] = "0"  # the locale comes from the prefix's folder
    check_installed(sys.executable, site_dir, prefix / os.environ["MONRD_TEST_LIBDIR"] / "monrd" / "modules",
                    "cmake", tmp_path, env)

    # Under the usual prefixes the system interpreter finds it without PYTHONPATH.
    configured = os.environ.get("MONRD_TEST_INSTALL_PREFIX", "")
    if configured in ("/usr", "/usr/local") and sys.executable == "/usr/bin/python3":
        assert str(Path(configured) / relative) in site.getsitepackages()


def test_pip_install_from_a_clean_clone(source_dir, tmp_path):
    if not (source_dir / ".git").exists():
        pytest.skip("the source folder is not a git checkout to clone")
    clone = tmp_path / "clone"
    run(["git", "clone", "--quiet", "--no-hardlinks", str(source_dir), str(clone)])

    venv = tmp_path / "venv"
    run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)])
    python = venv / "bin" / "python"
    env = clean_environment()
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "8")
    run([str(python), "-m", "pip", "install", "--quiet", "--no-build-isolation", "--no-index",
         str(clone)], cwd=tmp_path, env=env)

    shutil.rmtree(clone)  # the installed package needs nothing of the clone or its build
    site_dir = Path(run([str(python), "-c", "import sysconfig; print(sysconfig.get_path('platlib'))"],
                        env=env).stdout.strip())
    # It ships no locales: de_DE.UTF-8 is compiled into the cache on first use.
    env["XDG_CACHE_HOME"] = str(tmp_path / "cache")
    check_installed(python, site_dir, site_dir / "monrd", "pip", tmp_path, env)
    assert (tmp_path / "cache" / "monrd" / "locales").is_dir()
