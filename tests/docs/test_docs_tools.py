"""The docs checker and the C++ example runner on small pages of their own: the fixture's pages
pass, and each kind of fault is reported at its line.

Run by ctest (docs_tools), which sets MONRD_TEST_BUILD_DIR, MONRD_TEST_MONREAD, MONRD_TEST_CXX
and MONRD_TEST_SOURCE_DIR."""
import os
import shutil
import subprocess

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.environ["MONRD_TEST_BUILD_DIR"]
SOURCE = os.environ["MONRD_TEST_SOURCE_DIR"]


@pytest.fixture
def repo(tmp_path):
    """A copy of the fixture repository, where pages of the cases are written."""
    root = tmp_path / "repo"
    shutil.copytree(os.path.join(HERE, "fixtures", "repo"), root)
    return root


def check(root, *pages, kind="full"):
    run = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "check_docs.py"), "--root", str(root),
                          "--build-kind", kind,
                          "--build-dir", BUILD, "--monread", os.environ["MONRD_TEST_MONREAD"],
                          "--ctest", os.environ.get("MONRD_TEST_CTEST", "ctest"), *pages],
                         capture_output=True, text=True)
    return run.returncode, run.stdout


def test_the_fixture_pages_pass(repo):
    status, out = check(repo, "README.md", "docs/guide.md")
    assert status == 0, out
    assert ": 0 faults" in out


def test_all_pages_by_default(repo):
    (repo / "docs" / "broken.md").write_text("[gone](gone.md)\n")
    status, out = check(repo)
    assert status == 1
    assert "docs/broken.md:1: link gone.md: no file or folder docs/gone.md" in out


def test_a_partial_build_checks_what_does_not_depend_on_it(repo):
    (repo / "case.md").write_text("`build/bin/nothing`, `ctest -R no_such_test_at_all`, `tools/gone.sh`\n")
    status, out = check(repo, "case.md", kind="partial")
    assert status == 1
    assert [l for l in out.splitlines() if l.startswith("case.md:")] == [
        "case.md:1: tools/gone.sh: no file or folder tools/gone.sh in the repository"], out


# (what the page holds on its third line, what the checker says of it)
FAULTS = [
    ("[x](docs/missing.md)", "link docs/missing.md: no file or folder docs/missing.md"),
    ("![x](docs/missing.png)", "link docs/missing.png: no file or folder docs/missing.png"),
    ('<img src="docs/gone.png">', "link docs/gone.png: no file"),
    ("[ref]: docs/missing.md", "link docs/missing.md: no file"),
    ("[x](docs/guide.md#nowhere)", "link docs/guide.md#nowhere: docs/guide.md has no heading with "
                                   "the anchor #nowhere"),
    ("[x](#nowhere)", "link #nowhere: case.md has no heading with the anchor #nowhere"),
    ("[x](README.md#usage-2)", "README.md has no heading with the anchor #usage-2"),
    ("[x](/docs/guide.md)", "link /docs/guide.md: an absolute link into the repository"),
    ("[x](https://github.com/someone/monrd/blob/main/README.md)", "an absolute link into the repository"),
    ("[x](../outside.md)", "link ../outside.md: leads out of the repository"),
    ("See `tools/missing.sh`.", "tools/missing.sh: no file or folder tools/missing.sh in the repository"),
    ("See `tools/run.sh/`.", "tools/run.sh/: no folder tools/run.sh in the repository"),
    ("See `src/none/<name>.cpp`.", "src/none/<name>.cpp: no file or folder src/none"),
    ("See `build/bin/nothing`.", "build/bin/nothing: not in the build tree"),
    ("Run `./tools/gone.sh`.", "tools/gone.sh: no file or folder tools/gone.sh"),
    ("```sh\nsh tools/gone.sh\n```", "tools/gone.sh: no file or folder tools/gone.sh"),
    ("```sh\nmonread --nope NLMNLEUR 1\n```", 'monread has no option --nope (as in "--nope")'),
    ("```\n$ build/bin/monread -x NLMNLEUR 1\n1\n```", 'monread has no option -x (as in "-x")'),
    ("```sh\nmonread --locale C \\\n  --nope NLMNLEUR 1\n```", "monread has no option --nope"),
    ("Run `monread --nope NLMNLEUR`.", "monread has no option --nope"),
    ("monread takes `--nope N` too.", "monread has no option --nope"),
    ("| `--nope` | a row of the options table |", "monread has no option --nope"),
    ("With cmake, then monread: `--nope`.", "monread has no option --nope"),
    ("```sh\nctest --test-dir build -R no_such_test_at_all\n```",
     "ctest -R no_such_test_at_all: matches no test name of the build"),
    ("Run `ctest -L no_such_label_at_all`.", "ctest -L no_such_label_at_all: matches no label of the build"),
    ("```sh\ncmake -B build -DMONRD_NO_SUCH=ON\n```",
     "-DMONRD_NO_SUCH: no CMake option or cache variable MONRD_NO_SUCH in the CMake files"),
    ("Set `-DMONRD_FIXTURE_INTERNAL=x`.", "-DMONRD_FIXTURE_INTERNAL: no CMake option"),
    ("Set `MONRD_NOT_READ` first.", "MONRD_NOT_READ: neither a CMake option or variable, an environment "
                                    "variable the code reads, nor a macro of the API"),
    ("```sh\nMONREAD_NOT_READ=1 monread NLMNLEUR 1\n```", "MONREAD_NOT_READ: neither"),
    ("It reads 3 currencies.", "'3 currencies': the currency list has 2 currencies (4 input formats)"),
    ("A code of one of the 40.", "'one of the 40': the currency list has 2 currencies"),
    ("The 5 input formats.", "'5 input formats': the currency list has 2 currencies"),
    ("It lists all 80 with their widths.", "'all 80': the currency list has 2 currencies"),
]


@pytest.mark.parametrize("text,message", FAULTS, ids=[m for m, _ in FAULTS])
def test_each_fault_is_reported_at_its_line(repo, text, message):
    (repo / "case.md").write_text("# A case\n\n" + text + "\n")
    status, out = check(repo, "case.md")
    assert status == 1, out
    faults = [line for line in out.splitlines() if line.startswith("case.md:")]
    assert len(faults) == 1, out
    # the fault's line: the fence's command line, else the text's first line
    line = 4 if text.startswith("```") else 3
    assert faults[0].startswith(f"case.md:{line}: ") and message in faults[0], out


def run_examples(root, *pages):
    run = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "run_cpp_examples.py"), "--root", str(root),
                          "--cxx", os.environ["MONRD_TEST_CXX"], "--libdir", os.environ["MONRD_TEST_LIBDIR"],
                          "--include", os.path.join(SOURCE, "api", "include"),
                          "--include", os.path.join(BUILD, "api", "include"),
                          "--flags=" + os.environ.get("MONRD_TEST_CXX_FLAGS", ""), *pages],
                         capture_output=True, text=True,
                         # which the programs must not see: they run as on a fresh shell
                         env=dict(os.environ, LC_ALL="C.UTF-8", MONRD_MODULE_PATH="/nonexistent"))
    return run.returncode, run.stdout


PROGRAM = """```cpp
#include <cstdio>
#include <cstdlib>
#include "monrd/monrd.h"

int main() {
    monrd::Runtime runtime;
    monrd::Reading r = runtime.read(runtime.input_format("NLMNLEUR"), "1.234,56 €",
                                    runtime.locale("de_DE.UTF-8"));
    std::printf("%.2f\\n%s\\n", r.value, std::getenv("LC_ALL") ? "LC_ALL set" : "no LC_ALL");
}
```
"""


@pytest.mark.parametrize("output,passes", [("1234.56\nno LC_ALL\n", True),
                                           ("1234.57\nno LC_ALL\n", False),
                                           ("1234.56\n", False)])
def test_a_program_prints_what_its_page_shows(tmp_path, output, passes):
    (tmp_path / "README.md").write_text("# Page\n\n" + PROGRAM + "\nIt prints:\n\n```text\n" + output + "```\n"
                                        "\nA fragment is not run:\n\n```cpp\nruntime.read(x);\n```\n")
    status, out = run_examples(tmp_path)
    assert (status == 0) == passes, out
    assert "1 programs" in out
    if not passes:
        assert "README.md:3: the program exit status 0\n--- the page shows\n" + output in out


@pytest.mark.parametrize("page,message", [
    (PROGRAM, "README.md:3: a program without a ```text fence after it"),
    (PROGRAM.replace("```cpp", "```c++"), "README.md:3: a program in a ```c++ fence: write ```cpp"),
    (PROGRAM.replace("int main() {", "int main() { undeclared();") + "```text\n```\n",
     "README.md:3: the program does not compile"),
    ("No program here.\n", "no C++ program"),
])
def test_a_page_the_runner_refuses(tmp_path, page, message):
    (tmp_path / "README.md").write_text("# Page\n\n" + page)
    status, out = run_examples(tmp_path)
    assert status == 1 and message in out, out
