"""The Python examples of README.md and docs/*.md work as written: each python block is run from
the top of the source tree, its >>> lines as doctests; a block marked untested is only compiled.
Blocks that load the SQLite extension are tests/sqlite/test_readme.py's, which loads the build's."""

import doctest
import io
import os
import re
from pathlib import Path

import pytest

FENCE = re.compile(r"^```python\n(.*?)^```", re.S | re.M)
UNTESTED = "<!-- untested"
SOURCE_DIR = Path(os.environ.get("MONRD_TEST_SOURCE_DIR", Path(__file__).resolve().parents[2]))


def python_blocks(page):
    """(line, code, untested) of each python block of one page."""
    text = page.read_text(encoding="utf-8")
    blocks = []
    for match in FENCE.finditer(text):
        before = text[:match.start()].rstrip().splitlines()
        line = text[:match.start()].count("\n") + 1
        blocks.append((line, match.group(1), bool(before) and before[-1].startswith(UNTESTED)))
    return blocks


def pages():
    return [SOURCE_DIR / "README.md"] + sorted((SOURCE_DIR / "docs").glob("*.md"))


def block_cases():
    return [pytest.param(code, untested, name, id=f"{name}:{line}")
            for page in pages() for name in [str(page.relative_to(SOURCE_DIR))]
            for line, code, untested in python_blocks(page) if "load_extension" not in code]


@pytest.mark.parametrize("code, untested, name", block_cases())
def test_python_block(code, untested, name, monkeypatch):
    monkeypatch.chdir(SOURCE_DIR)
    if untested:
        compile(code, name, "exec")  # at least it is Python
        return
    if ">>>" not in code:
        exec(compile(code, name, "exec"), {})
        return
    test = doctest.DocTestParser().get_doctest(code, {}, name, name, 0)
    out = io.StringIO()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test, out=out.write)
    assert runner.failures == 0, out.getvalue()


def test_the_pages_have_their_examples():
    cases = block_cases()
    names = {case.values[2] for case in cases if ">>>" in case.values[0]}
    assert {"README.md", "docs/python.md", "docs/any-currency.md"} <= names, names
    assert any("monrd.dask" in case.values[0] and ">>>" in case.values[0]
               for case in cases if case.values[2] == "docs/python.md")
    assert any(case.values[1] for case in cases), "the Spark example is marked untested"
