"""pip install . : builds the Python package monrd with CMake (the extension, the library and the
two modules it loads) and ships all of it inside the package folder. It ships no compiled
locales: a read takes the system's locale, else compiles it on first use into the user's cache
(with localedef and the system's locale sources).

Needs what the CMake build needs (cmake, a C++20 compiler, pybind11-dev, python3-dev, the
locales sources) and nothing from the network: pip install --no-build-isolation .
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(monrd VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    """Configures and builds the project's package target, installs its python component into
    a staging folder and copies the package from there."""

    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        stage = Path(self.build_temp).resolve() / "stage"
        shutil.rmtree(stage, ignore_errors=True)
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), *generator,
                        "-DCMAKE_BUILD_TYPE=Release", "-DMONRD_BUILD_TESTS=OFF",
                        "-DMONRD_BUILD_BENCH=OFF", "-DMONRD_BUILD_LOCALES=OFF",
                        "-DMONRD_BUILD_POSTGRESQL=OFF", "-DMONRD_BUILD_PYTHON=ON",
                        "-DMONRD_PYTHON_SELF_CONTAINED=ON",
                        f"-DPython_EXECUTABLE={sys.executable}",
                        "-DMONRD_PYTHON_INSTALL_DIR=site"], check=True)
        parallel = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "monrd_python_package",
                        "--parallel", parallel], check=True)
        subprocess.run(["cmake", "--install", str(build), "--component", "python",
                        "--prefix", str(stage)], check=True)

        package = Path(self.get_ext_fullpath(ext.name)).resolve().parent
        package.mkdir(parents=True, exist_ok=True)
        shutil.copytree(stage / "site" / "monrd", package, dirs_exist_ok=True)


setup(
    name="monrd",
    version=project_version(),
    description="Read monetary amounts such as '1.234,56 €' into numbers, in a locale's conventions",
    packages=["monrd"],
    package_dir={"": "python"},
    package_data={"monrd": ["*.pyi", "py.typed"]},
    python_requires=">=3.9",
    install_requires=["numpy"],
    extras_require={"pandas": ["pandas"], "dask": ["dask[dataframe]", "distributed"]},
    ext_modules=[Extension("monrd._monrd", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
